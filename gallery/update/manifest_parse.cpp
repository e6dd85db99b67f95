// Reads the manifest from nlohmann's parse events: the output folder may be written by
// others, so the reader neither recurses nor keeps more than a budget tied to the file's
// size. It accepts exactly what reading the whole document and then looking at it
// accepted, and says the same reason: a repeated key keeps its last value, a section that
// is an object is taken in the order of its keys, a single value as one element, null as
// none. Only the limits are new.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "gallery/update/content_hash.h"
#include "gallery/update/json_bounds.h"
#include "gallery/update/manifest.h"
#include "gallery/update/manifest_internals.h"

namespace galerie {

namespace {

using nlohmann::json;

// What the reader may keep: a generous multiple of the file's size, for the copies of a
// recipe in every output that uses it, and room for a few long watermark texts.
constexpr std::size_t kBudgetPerFileByte = 8;
constexpr std::size_t kBudgetBase = std::size_t{64} << 20;
// Rough costs of what is kept, on the high side.
constexpr std::size_t kNodeCost = 64;
constexpr std::size_t kStringCost = 32;

enum class TRefusal { None, Syntax, TooDeep, TooLarge };
enum class TSection { None, Format, Recipes, Outputs, Pending };
enum class TField { None, File, Hash, Source, Recipe };

// An element as the section iterated over it; keyed when the section is an object.
template <class T>
struct TElements {
    bool present = false;
    bool keyed = false;
    std::vector<std::pair<std::string, T>> items;

    // Key order with the last of a repeated key, as a parsed object holds them.
    void Normalize() {
        if (!keyed) return;
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::string, T>> last;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (i + 1 == items.size() || items[i + 1].first != items[i].first) last.push_back(std::move(items[i]));
        items = std::move(last);
    }
};

struct TRecipeItem {
    bool isObject = false;
    std::string text;  // canonical, when it is an object
};

struct TOutputItem {
    bool isObject = false;
    std::optional<std::string> file, hash, source;  // nothing: missing or not a text
    bool recipeIsNumber = false;
    std::optional<long long> recipe;  // nothing with recipeIsNumber: a fraction out of range
    bool AllRead() const { return isObject && file && hash && source && recipeIsNumber; }
};

struct TPendingItem {
    std::optional<std::string> name;  // nothing: not a text
};

// Empties a document from its innermost containers outwards. nlohmann frees a container
// that holds a non-empty one through a stack on the heap, and aborts when that allocation
// fails; emptied so, no container ever holds one when it is freed. Neither recursion nor
// allocation: each round walks down from the top to a container that holds none.
void Dismantle(json& document) noexcept {
    while (document.is_structured() && !document.empty()) {
        json* innermost = &document;
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (json& child : *innermost) {
                if (child.is_structured() && !child.empty()) {
                    innermost = &child;
                    deeper = true;
                    break;
                }
            }
        }
        innermost->clear();
    }
}

// Builds one recipe's object from the events, for its canonical text.
class TRecipeBuilder {
public:
    explicit TRecipeBuilder(TJsonBudget& budget) : budget_(budget) {}
    ~TRecipeBuilder() {
        budget_.Give(charged_);
        Dismantle(root_);
    }
    TRecipeBuilder(const TRecipeBuilder&) = delete;
    TRecipeBuilder& operator=(const TRecipeBuilder&) = delete;

    bool Value(json value, std::size_t bytes) {
        if (!Charge(kNodeCost + bytes)) return false;
        Place(std::move(value));
        return true;
    }
    bool Open(json container) {
        if (!Charge(kNodeCost * 2)) return false;
        stack_.push_back(Place(std::move(container)));
        return true;
    }
    void Close() { stack_.pop_back(); }
    bool Key(std::string key) {
        if (!Charge(kNodeCost + key.size())) return false;
        key_ = std::move(key);
        return true;
    }
    bool Done() const { return stack_.empty(); }
    std::string Text() const { return root_.dump(); }

private:
    bool Charge(std::size_t bytes) {
        if (!budget_.Take(bytes)) return false;
        charged_ += bytes;
        return true;
    }
    json* Place(json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        json& slot = parent[key_];
        Dismantle(slot);  // a repeated key's earlier value
        slot = std::move(value);
        return &slot;
    }

    TJsonBudget& budget_;
    std::size_t charged_ = 0;
    json root_;
    std::vector<json*> stack_;  // the open containers, at most kMaxJsonDepth
    std::string key_;
};

// Depth 0 is the document, 1 the top object's members, 2 a section's elements, 3 the
// members of an output; a recipe's inside goes to its builder.
class TManifestEvents {
public:
    explicit TManifestEvents(std::size_t fileSize) : budget_(kBudgetPerFileByte * fileSize + kBudgetBase) {}

    // SAX interface
    bool null() { return Scalar(nullptr, 0); }
    bool boolean(bool value) { return Scalar(value, 0); }
    bool number_integer(json::number_integer_t value) { return Scalar(value, 0); }
    bool number_unsigned(json::number_unsigned_t value) { return Scalar(value, 0); }
    bool number_float(json::number_float_t value, const std::string&) { return Scalar(value, 0); }
    bool string(std::string& value) {
        const std::size_t size = value.size();
        return Scalar(std::move(value), size);
    }
    bool binary(json::binary_t&) { return Refuse(TRefusal::Syntax); }  // not in JSON text
    bool start_object(std::size_t) { return Open(json::value_t::object); }
    bool start_array(std::size_t) { return Open(json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& name) {
        if (recipe_) return recipe_->Key(std::move(name)) || Refuse(TRefusal::TooLarge);
        if (depth_ == 1 && topIsObject_) section_ = SectionNamed(name);
        if (depth_ == 2) elementKey_ = std::move(name);
        if (depth_ == 3 && output_) field_ = FieldNamed(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return Refuse(TRefusal::Syntax);
    }

    TRefusal Refusal() const { return refusal_; }
    bool FromANewerVersion() const { return topIsObject_ && formatIsInteger_ && format_ > kManifestFormat; }
    TManifest Manifest(const std::string& path);

private:
    static TSection SectionNamed(const std::string& name) {
        if (name == "format") return TSection::Format;
        if (name == "recipes") return TSection::Recipes;
        if (name == "outputs") return TSection::Outputs;
        if (name == "pending") return TSection::Pending;
        return TSection::None;
    }
    static TField FieldNamed(const std::string& name) {
        if (name == "file") return TField::File;
        if (name == "hash") return TField::Hash;
        if (name == "source") return TField::Source;
        if (name == "recipe") return TField::Recipe;
        return TField::None;
    }

    bool Refuse(TRefusal why) {
        refusal_ = why;
        return false;
    }
    bool Keep(std::size_t bytes) { return budget_.Take(bytes) || Refuse(TRefusal::TooLarge); }

    // A section's value: its elements from here on replace any earlier ones.
    template <class T>
    void BeginSection(TElements<T>& elements, bool keyed) {
        elements = {};
        elements.present = true;
        elements.keyed = keyed;
    }
    template <class T>
    bool AddElement(TElements<T>& elements, T item, std::size_t bytes) {
        std::string key = elements.keyed ? std::move(elementKey_) : std::string();
        // Twice the element for the vector's spare room.
        if (!Keep(2 * sizeof(std::pair<std::string, T>) + key.size() + bytes)) return false;
        elements.items.emplace_back(std::move(key), std::move(item));
        return true;
    }

    bool Scalar(json value, std::size_t bytes) {
        if (recipe_) return recipe_->Value(std::move(value), bytes) || Refuse(TRefusal::TooLarge);
        if (depth_ == 0) return true;  // a document that is no object
        if (!topIsObject_) return true;
        if (depth_ == 1) return SectionValue(value);
        if (depth_ == 2) return Element(std::move(value), bytes);
        if (depth_ == 3 && output_) OutputField(std::move(value));
        return true;
    }

    bool Open(json::value_t kind) {
        if (++depth_ > kMaxJsonDepth) return Refuse(TRefusal::TooDeep);
        if (recipe_) return recipe_->Open(kind) || Refuse(TRefusal::TooLarge);
        const int level = depth_ - 1;  // where the container stands
        if (level == 0) {
            topIsObject_ = kind == json::value_t::object;
        } else if (!topIsObject_) {
        } else if (level == 1) {
            if (section_ == TSection::Format) formatSeen_ = true, formatIsInteger_ = false;
            if (section_ == TSection::Recipes) BeginSection(recipes_, kind == json::value_t::object);
            if (section_ == TSection::Outputs) BeginSection(outputs_, kind == json::value_t::object);
            if (section_ == TSection::Pending) BeginSection(pending_, kind == json::value_t::object);
            openSection_ = section_;
        } else if (level == 2) {
            return OpenElement(kind);
        } else if (level == 3 && output_) {
            OutputField(nullptr);  // a container is no field's value
        }
        return true;
    }

    bool Close() {
        --depth_;
        if (recipe_) {
            recipe_->Close();
            if (!recipe_->Done()) return true;
            std::string text = recipe_->Text();
            recipe_.reset();
            const std::size_t bytes = text.size();
            return AddElement(recipes_, TRecipeItem{true, std::move(text)}, bytes);
        }
        if (depth_ == 2 && output_) {
            TOutputItem item = std::move(*output_);
            output_.reset();
            const std::size_t bytes =
                item.file.value_or("").size() + item.hash.value_or("").size() + item.source.value_or("").size();
            return AddElement(outputs_, std::move(item), bytes);
        }
        if (depth_ == 1) openSection_ = TSection::None;
        return true;
    }

    // A member of the top object that is no container.
    bool SectionValue(const json& value) {
        switch (section_) {
            case TSection::Format:
                formatIsInteger_ = value.is_number_integer();
                format_ = formatIsInteger_ ? value.get<long long>() : 0;
                formatSeen_ = true;
                return true;
            case TSection::Recipes:
                BeginSection(recipes_, false);
                if (!value.is_null()) return AddElement(recipes_, TRecipeItem{}, 0);
                return true;
            case TSection::Outputs:
                BeginSection(outputs_, false);
                if (!value.is_null()) return AddElement(outputs_, TOutputItem{}, 0);
                return true;
            case TSection::Pending:
                BeginSection(pending_, false);
                if (value.is_string())
                    return AddElement(pending_, TPendingItem{value.get<std::string>()},
                                      value.get_ref<const std::string&>().size());
                if (!value.is_null()) return AddElement(pending_, TPendingItem{}, 0);
                return true;
            case TSection::None: return true;
        }
        return true;
    }

    // An element of a section that is no container.
    bool Element(json value, std::size_t bytes) {
        switch (openSection_) {
            case TSection::Recipes: return AddElement(recipes_, TRecipeItem{}, 0);
            case TSection::Outputs: return AddElement(outputs_, TOutputItem{}, 0);
            case TSection::Pending:
                if (value.is_string()) return AddElement(pending_, TPendingItem{value.get<std::string>()}, bytes);
                return AddElement(pending_, TPendingItem{}, 0);
            case TSection::Format:
            case TSection::None: return true;
        }
        return true;
    }

    bool OpenElement(json::value_t kind) {
        const bool object = kind == json::value_t::object;
        switch (openSection_) {
            case TSection::Recipes:
                if (!object) return AddElement(recipes_, TRecipeItem{}, 0);
                recipe_.emplace(budget_);
                return recipe_->Open(kind) || Refuse(TRefusal::TooLarge);
            case TSection::Outputs:
                if (!object) return AddElement(outputs_, TOutputItem{}, 0);
                output_.emplace();
                output_->isObject = true;
                field_ = TField::None;
                return true;
            case TSection::Pending: return AddElement(pending_, TPendingItem{}, 0);
            case TSection::Format:
            case TSection::None: return true;
        }
        return true;
    }

    // A member of an output: a later one of the same name replaces it.
    void OutputField(json value) {
        auto text = [&value]() -> std::optional<std::string> {
            if (!value.is_string()) return std::nullopt;
            return std::move(value.get_ref<std::string&>());
        };
        switch (field_) {
            case TField::File: output_->file = text(); break;
            case TField::Hash: output_->hash = text(); break;
            case TField::Source: output_->source = text(); break;
            case TField::Recipe:
                output_->recipeIsNumber = value.is_number() || value.is_boolean();
                output_->recipe.reset();
                if (value.is_number_float()) output_->recipe = WholeNumber(value.get<double>());
                if (value.is_number_integer() || value.is_boolean()) output_->recipe = value.get<long long>();
                break;
            case TField::None: break;
        }
    }

    TJsonBudget budget_;
    TRefusal refusal_ = TRefusal::None;
    int depth_ = 0;
    bool topIsObject_ = false;
    TSection section_ = TSection::None;      // of the last key of the top object
    TSection openSection_ = TSection::None;  // whose container is open
    std::string elementKey_;
    TField field_ = TField::None;

    bool formatSeen_ = false, formatIsInteger_ = false;
    long long format_ = 0;
    TElements<TRecipeItem> recipes_;
    TElements<TOutputItem> outputs_;
    TElements<TPendingItem> pending_;
    std::optional<TRecipeBuilder> recipe_;  // a recipe being read
    std::optional<TOutputItem> output_;     // an output being read
};

// The checks in the order the records are looked at, each failing with its own reason.
TManifest TManifestEvents::Manifest(const std::string& path) {
    if (!topIsObject_ || !formatSeen_ || !formatIsInteger_) ManifestDamaged(path, "chybí formát");
    if (format_ > kManifestFormat) ManifestFromANewerVersion(path);
    if (format_ != kManifestFormat) ManifestDamaged(path, "neznámý formát");

    if (!recipes_.present) ManifestDamaged(path, "neplatný obsah");
    recipes_.Normalize();
    for (const auto& [key, r] : recipes_.items)
        if (!r.isObject) ManifestDamaged(path, "předpis není objekt");

    if (!outputs_.present) ManifestDamaged(path, "neplatný obsah");
    outputs_.Normalize();
    TManifest m;
    if (!Keep(sizeof(TOutputRecord) * outputs_.items.size())) ManifestDamaged(path, "příliš velký");
    m.outputs.reserve(outputs_.items.size());
    for (auto& [key, o] : outputs_.items) {
        if (!o.AllRead()) ManifestDamaged(path, "neplatný obsah");
        if (!o.recipe || *o.recipe < 0 || *o.recipe >= static_cast<long long>(recipes_.items.size()))
            ManifestDamaged(path, "předpis mimo rozsah");
        const std::string& recipe = recipes_.items[static_cast<std::size_t>(*o.recipe)].second.text;
        if (!Keep(recipe.size() + kStringCost)) ManifestDamaged(path, "příliš velký");
        TOutputRecord rec{std::move(*o.file), std::move(*o.hash), std::move(*o.source), recipe};
        if (!IsRecordableName(rec.name)) ManifestDamaged(path, "neplatné jméno souboru");
        if (!IsContentHash(rec.hash) || !IsContentHash(rec.source)) ManifestDamaged(path, "neplatný otisk");
        m.outputs.push_back(std::move(rec));
    }

    if (!pending_.present) ManifestDamaged(path, "neplatný obsah");
    pending_.Normalize();
    for (auto& [key, p] : pending_.items) {
        if (!p.name) ManifestDamaged(path, "neplatný obsah");
        if (!IsRecordableName(*p.name)) ManifestDamaged(path, "neplatné jméno souboru");
        if (!Keep(kNodeCost + kStringCost)) ManifestDamaged(path, "příliš velký");
        m.pending.insert(std::move(*p.name));
    }
    return m;
}

}  // namespace

TManifest ParseManifest(std::string_view bytes, const std::string& path) {
    TManifestEvents events(bytes.size());
    if (!json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &events)) {
        switch (events.Refusal()) {
            case TRefusal::TooDeep:
            case TRefusal::TooLarge:
                // What is known of the format so far: a newer program's file is never replaced.
                if (events.FromANewerVersion()) ManifestFromANewerVersion(path);
                ManifestDamaged(path,
                                events.Refusal() == TRefusal::TooDeep ? "příliš hluboké vnoření" : "příliš velký");
            case TRefusal::Syntax:
            case TRefusal::None: ManifestDamaged(path, "neplatný obsah");
        }
    }
    return events.Manifest(path);
}

}  // namespace galerie
