// The encodings that put an image's name into the index page: as a URL path, inside a
// JavaScript string, as the text of a javascript: link.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gallery/page_address.h"

namespace galerie {
namespace {

using Cases = std::pair<std::string, std::string>[];

TEST(UrlPathEncode, PlainNamesAreKept) {
    for (const std::string name : {"", "obr/001.jpg", "../foto/x_1-2.3/", "ABCXYZabcxyz0123456789-._~/"})
        EXPECT_EQ(UrlPathEncode(name), name);
}

TEST(UrlPathEncode, EveryOtherByteIsPercentEncoded) {
    const Cases cases = {
        {" ", "%20"},
        {"%", "%25"},
        {"#", "%23"},
        {"?", "%3F"},
        {"\"", "%22"},
        {"'", "%27"},
        {"<", "%3C"},
        {">", "%3E"},
        {"\\", "%5C"},
        {"&", "%26"},
        {"=", "%3D"},
        {"(", "%28"},
        {")", "%29"},
        {";", "%3B"},
        {"+", "%2B"},
        {"\t", "%09"},
        {"\n", "%0A"},
        {"\r", "%0D"},
        {"\x01", "%01"},
        {"\x1F", "%1F"},
        {"\x7F", "%7F"},
        // A colon would let a first segment such as "javascript:" read as a scheme.
        {"javascript:alert(1)//", "javascript%3Aalert%281%29//"},
        {"a%20#?b", "a%2520%23%3Fb"},
        {"Eva's obr/", "Eva%27s%20obr/"},
        {"x\"><img src=x onerror=f()>", "x%22%3E%3Cimg%20src%3Dx%20onerror%3Df%28%29%3E"},
    };
    for (const auto& [name, address] : cases) EXPECT_EQ(UrlPathEncode(name), address) << name;
}

TEST(UrlPathEncode, NonAsciiGoesByItsUtf8Bytes) {
    const Cases cases = {
        {"\xC5\x99", "%C5%99"},                // ř
        {"V\xC3\xBDlet/", "V%C3%BDlet/"},      // Výlet/
        {"\xE2\x82\xAC", "%E2%82%AC"},         // €
        {"\xF0\x9D\x84\x9E", "%F0%9D%84%9E"},  // a character outside the BMP
        {"\xFF\x80", "%FF%80"},                // bytes that are no UTF-8 at all
    };
    for (const auto& [name, address] : cases) EXPECT_EQ(UrlPathEncode(name), address) << name;
}

TEST(JsStringEscape, QuotesBackslashAndControlsAreEscaped) {
    const Cases cases = {
        {"obr/001.jpg", "obr/001.jpg"},
        {"a%2520b", "a%2520b"},
        {"'", "\\'"},
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\\'", "\\\\\\'"},
        {"');f();('", "\\');f();(\\'"},
        {"\n", "\\x0A"},
        {"\r", "\\x0D"},
        {"\x01", "\\x01"},
        {"\x7F", "\\x7F"},
        {"\xC5\x99", "\xC5\x99"},
        {"<>&", "<>&"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(JsStringEscape(text), escaped) << text;
}

TEST(JavascriptUrlText, PercentBlankAndControlsAreEncoded) {
    const Cases cases = {
        {"display('obr/001.jpg')", "display('obr/001.jpg')"},
        {"%", "%25"},
        {"a%2520%23b", "a%252520%2523b"},
        {" ", "%20"},
        {"\t", "%09"},
        {"\n", "%0A"},
        {"\x7F", "%7F"},
        {"\\'\"#?", "\\'\"#?"},
        {"\xC5\x99", "\xC5\x99"},
    };
    for (const auto& [script, text] : cases) EXPECT_EQ(JavascriptUrlText(script), text) << script;
}

}  // namespace
}  // namespace galerie
