#include "gallery/update/json_text.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace galerie {

TJsonText::TJsonText(int indent, bool replaceInvalidUtf8) : indent_(indent), replace_(replaceInvalidUtf8) {}

void TJsonText::NewLine(std::size_t depth) {
    if (indent_ < 0) return;
    text_ += '\n';
    text_.append(depth * static_cast<std::size_t>(indent_), ' ');
}

// An array's element begins on a line of its own, after a comma unless it is the first; an
// object's member does so at its key.
void TJsonText::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty()) return;
    TLevel& level = open_.back();
    if (!level.empty) text_ += ',';
    level.empty = false;
    NewLine(open_.size());
}

// nlohmann's own escaping, of a document that is a single text: freeing it allocates nothing.
void TJsonText::Quoted(const std::string& text) {
    using nlohmann::json;
    text_ += json(text).dump(-1, ' ', false, replace_ ? json::error_handler_t::replace : json::error_handler_t::strict);
}

void TJsonText::Open(char bracket) {
    BeforeValue();
    text_ += bracket;
    open_.push_back({bracket == '{'});
}

void TJsonText::OpenObject() { Open('{'); }
void TJsonText::OpenArray() { Open('['); }

void TJsonText::Close() {
    if (open_.empty()) return;
    const TLevel level = open_.back();
    open_.pop_back();
    if (!level.empty) NewLine(open_.size());
    text_ += level.object ? '}' : ']';
}

void TJsonText::Key(const std::string& name) {
    if (!open_.empty()) {
        TLevel& level = open_.back();
        if (!level.empty) text_ += ',';
        level.empty = false;
    }
    NewLine(open_.size());
    Quoted(name);
    text_ += indent_ < 0 ? ":" : ": ";
    afterKey_ = true;
}

void TJsonText::String(const std::string& text) {
    BeforeValue();
    Quoted(text);
}

void TJsonText::Integer(long long value) {
    BeforeValue();
    text_ += std::to_string(value);
}

void TJsonText::Boolean(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}

void TJsonText::Compact(std::string_view dumped) {
    // Checked as reading it would check it, without building a document.
    if (!nlohmann::json::accept(dumped)) throw std::invalid_argument("TJsonText::Compact: no JSON text");
    BeforeValue();
    if (indent_ < 0) {
        text_ += dumped;
        return;
    }
    // dump() puts no blank outside texts: every bracket, comma and colon outside a text is
    // the document's own.
    const std::size_t base = open_.size();
    std::size_t depth = base;
    bool inText = false, escaped = false;
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const char c = dumped[i];
        if (inText) {
            text_ += c;
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
            continue;
        }
        switch (c) {
            case '"':
                inText = true;
                text_ += c;
                break;
            case '{':
            case '[':
                text_ += c;
                if (i + 1 < dumped.size() && (dumped[i + 1] == '}' || dumped[i + 1] == ']')) {
                    text_ += dumped[++i];  // empty: "{}" and "[]" stay on one line
                    break;
                }
                NewLine(++depth);
                break;
            case '}':
            case ']':
                if (depth > base) --depth;
                NewLine(depth);
                text_ += c;
                break;
            case ',':
                text_ += c;
                NewLine(depth);
                break;
            case ':': text_ += ": "; break;
            default: text_ += c;
        }
    }
}

}  // namespace galerie
