/*
 * Three encoders, each a single pass that builds a new string byte by byte and leaves its input
 * alone. A script link nests them: the URL path first, then the string escape, then the link text,
 * each protecting what the one before produced.
 */
#include "gallery/page_address.h"

namespace galerie {

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned char byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

bool IsAsciiAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsAsciiControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string UrlPathEncode(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        // Unsigned before any shift: where char is signed, a byte from 0x80 up would give
        // AppendHex a negative index. "é" in UTF-8 is C3 A9 and becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += ch;
        } else {
            out += '%';
            AppendHex(out, c);
        }
    }
    return out;
}

std::string JsStringEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '\'' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (IsAsciiControl(c)) {
            out += "\\x";
            AppendHex(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

std::string JavascriptUrlText(const std::string& script) {
    std::string out;
    out.reserve(script.size());
    for (char ch : script) {
        const auto c = static_cast<unsigned char>(ch);
        // "%" must be encoded too: a "%20" from UrlPathEncode becomes "%2520", which the browser's
        // decoding turns back into "%20".
        if (ch == '%' || ch == ' ' || IsAsciiControl(c)) {
            out += '%';
            AppendHex(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace galerie
