// Reads the cache from nlohmann's parse events. It takes exactly what reading the whole
// document and then looking at it took: a repeated key keeps its last value, "files" may
// be an array (keyed by position) or null; any record that is not as written makes the
// whole file no cache. Only the limits are new.
#include "gallery/update/source_hash_cache_file.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "gallery/update/content_hash.h"
#include "gallery/update/json_bounds.h"
#include "gallery/update/json_text.h"

namespace galerie {

namespace {

using nlohmann::json;

constexpr int kCacheFormat = 1;
// What the reader may keep: the records, which take about as much as their text.
constexpr std::size_t kBudgetPerFileByte = 4;
constexpr std::size_t kBudgetBase = std::size_t{1} << 20;
// A record in the map, on the high side.
constexpr std::size_t kRecordCost = 256;

enum class TSection { None, Format, Files };
enum class TField { None, Size, Mtime, Ctime, Inode, Device, Hash, Width, Height, Orientation };

// One record as it is read; nothing in a field that is missing or of the wrong kind.
struct TRecordFields {
    std::optional<long long> size, mtime, ctime, inode, device;
    std::optional<std::string> hash;
    std::optional<long long> width, height, orientation;  // the header: all three or none counts
    std::optional<TCachedHash> Record() const {
        if (!size || !mtime || !ctime || !inode || !device || !hash) return std::nullopt;
        return TCachedHash{{*size, *mtime, *ctime, *inode, *device}, *hash, Header()};
    }
    std::optional<TSourceHeader> Header() const {
        // An EXIF code is one byte as the reader keeps it.
        if (!width || !height || !orientation || !Fits(*width) || !Fits(*height) || *orientation < 0 ||
            *orientation > 255)
            return std::nullopt;
        return TSourceHeader{static_cast<int>(*width), static_cast<int>(*height), static_cast<int>(*orientation)};
    }
    static bool Fits(long long value) { return value >= 0 && value <= 0x7fffffff; }
};

// Depth 1 holds the top object's members, 2 the records, 3 a record's fields.
class TCacheEvents {
public:
    explicit TCacheEvents(std::size_t fileSize) : budget_(kBudgetPerFileByte * fileSize + kBudgetBase) {}

    // SAX interface
    bool null() { return Scalar(nullptr); }
    bool boolean(bool value) { return Scalar(value); }
    bool number_integer(json::number_integer_t value) { return Scalar(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Scalar(value); }
    bool number_float(json::number_float_t value, const std::string&) { return Scalar(value); }
    bool string(std::string& value) { return Scalar(std::move(value)); }
    bool binary(json::binary_t&) { return false; }  // not in JSON text
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& name) {
        if (depth_ == 1)
            section_ = name == "format" ? TSection::Format : name == "files" ? TSection::Files : TSection::None;
        if (depth_ == 2) recordKey_ = std::move(name);
        if (depth_ == 3 && record_)
            field_ = name == "size"          ? TField::Size
                     : name == "mtime"       ? TField::Mtime
                     : name == "ctime"       ? TField::Ctime
                     : name == "inode"       ? TField::Inode
                     : name == "device"      ? TField::Device
                     : name == "hash"        ? TField::Hash
                     : name == "width"       ? TField::Width
                     : name == "height"      ? TField::Height
                     : name == "orientation" ? TField::Orientation
                                             : TField::None;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // The records, when the whole text was read.
    TCachedHashes Records() {
        if (!format_ || *format_ != kCacheFormat || !filesPresent_ || filesDamaged_) return {};
        TCachedHashes records;
        for (auto& [path, record] : records_) {
            if (!record) return {};
            records.emplace(path, std::move(*record));
        }
        return records;
    }

private:
    // get<long long>() of the value; nothing where it would throw or be undefined.
    static std::optional<long long> Number(const json& value) {
        if (value.is_number_float()) return WholeNumber(value.get<double>());
        if (value.is_number_integer() || value.is_boolean()) return value.get<long long>();
        return std::nullopt;
    }
    // get<int>() likewise.
    static std::optional<int> SmallNumber(const json& value) {
        if (value.is_number_float()) {
            const double v = value.get<double>();
            if (!(v > -2147483649.0 && v < 2147483648.0)) return std::nullopt;
            return static_cast<int>(v);
        }
        if (value.is_number_integer() || value.is_boolean()) return value.get<int>();
        return std::nullopt;
    }

    // A path's record, or nothing for one that makes the file no cache; a later one of the
    // same path replaces it.
    bool Keep(std::optional<TCachedHash> record) {
        std::string path = filesAreArray_ ? std::to_string(nextIndex_++) : std::move(recordKey_);
        if (!budget_.Take(kRecordCost + path.size())) return false;
        records_[std::move(path)] = std::move(record);
        return true;
    }

    bool Scalar(json value) {
        if (depth_ == 0) return false;  // no object: no cache
        if (depth_ == 1 && section_ == TSection::Format) format_ = SmallNumber(value);
        if (depth_ == 1 && section_ == TSection::Files) BeginFiles(false, !value.is_null());
        if (depth_ == 2 && inFiles_) return Keep(std::nullopt);
        if (depth_ == 3 && record_) Field(std::move(value));
        return true;
    }

    void BeginFiles(bool array, bool damaged) {
        records_.clear();
        filesPresent_ = true;
        filesDamaged_ = damaged;
        filesAreArray_ = array;
        nextIndex_ = 0;
    }

    bool Open(bool object) {
        if (++depth_ > kMaxJsonDepth) return false;
        const int level = depth_ - 1;  // where the container stands
        if (level == 0) return object;
        if (level == 1 && section_ == TSection::Format) format_.reset();
        if (level == 1 && section_ == TSection::Files) {
            BeginFiles(!object, false);
            inFiles_ = true;
        }
        if (level == 2 && inFiles_) {
            if (!object) return Keep(std::nullopt);
            record_.emplace();
            field_ = TField::None;
        }
        if (level == 3 && record_) Field(nullptr);  // a container is no field's value
        return true;
    }

    bool Close() {
        --depth_;
        if (depth_ == 2 && record_) {
            const std::optional<TCachedHash> record = record_->Record();
            record_.reset();
            if (record && !IsContentHash(record->hash)) {  // left out
                if (filesAreArray_)
                    ++nextIndex_;
                else
                    records_.erase(recordKey_);
                return true;
            }
            return Keep(record);
        }
        if (depth_ == 1) inFiles_ = false;
        return true;
    }

    void Field(json value) {
        switch (field_) {
            case TField::Size: record_->size = Number(value); break;
            case TField::Mtime: record_->mtime = Number(value); break;
            case TField::Ctime: record_->ctime = Number(value); break;
            case TField::Inode: record_->inode = Number(value); break;
            case TField::Device: record_->device = Number(value); break;
            case TField::Hash:
                record_->hash.reset();
                if (value.is_string()) record_->hash = std::move(value.get_ref<std::string&>());
                break;
            case TField::Width: record_->width = Number(value); break;
            case TField::Height: record_->height = Number(value); break;
            case TField::Orientation: record_->orientation = Number(value); break;
            case TField::None: break;
        }
    }

    TJsonBudget budget_;
    int depth_ = 0;
    TSection section_ = TSection::None;
    TField field_ = TField::None;
    std::optional<int> format_;
    bool filesPresent_ = false, filesDamaged_ = false, filesAreArray_ = false, inFiles_ = false;
    std::size_t nextIndex_ = 0;
    std::string recordKey_;
    std::map<std::string, std::optional<TCachedHash>> records_;  // nothing: a damaged record
    std::optional<TRecordFields> record_;                        // the record being read
};

}  // namespace

TCachedHashes ParseSourceHashCache(std::string_view text) {
    TCacheEvents events(text.size());
    if (!json::sax_parse(text.data(), text.data() + text.size(), &events)) return {};
    return events.Records();
}

std::string SourceHashCacheText(const TCachedHashes& records, const std::function<bool(const std::string&)>& keep) {
    TJsonText text(1, true);
    text.OpenObject();
    text.Key("files");
    text.OpenObject();
    for (const auto& [file, record] : records) {
        if (!keep(file)) continue;
        const TFileStamp& stamp = record.stamp;
        text.Key(file);
        text.OpenObject();
        text.Key("ctime");
        text.Integer(stamp.ctime);
        text.Key("device");
        text.Integer(stamp.device);
        text.Key("hash");
        text.String(record.hash);
        if (record.header) {
            text.Key("height");
            text.Integer(record.header->height);
        }
        text.Key("inode");
        text.Integer(stamp.inode);
        text.Key("mtime");
        text.Integer(stamp.mtime);
        if (record.header) {
            text.Key("orientation");
            text.Integer(record.header->orientation);
        }
        text.Key("size");
        text.Integer(stamp.size);
        if (record.header) {
            text.Key("width");
            text.Integer(record.header->width);
        }
        text.Close();
    }
    text.Close();
    text.Key("format");
    text.Integer(kCacheFormat);
    text.Close();
    return text.Text();
}

}  // namespace galerie
