// How an image's name on disk is written into the index page: as a URL path, and that path
// inside a javascript: link's string. Names are the user's (prefix, image folder), so every
// character that means something to a URL, a script or HTML is encoded, while names made of
// letters, digits, "_", "-", "." and "/" come out as they went in.
#pragma once

#include <string>

namespace galerie {

// A path relative to the page as a URL path: each byte other than an ASCII letter, digit,
// "-", ".", "_", "~" and the separator "/" as %XX (upper-case hex), so a UTF-8 name goes
// byte by byte. What remains cannot end a quoted attribute or string, start a query or a
// fragment, or make the path's first segment a scheme (":" is encoded).
std::string UrlPathEncode(const std::string& path);

// Text for the inside of a JavaScript string literal in either quotes: "\", "'" and '"'
// behind a backslash, ASCII control characters as \xHH; every other byte as it is.
std::string JsStringEscape(const std::string& text);

// Script text as it is written after "javascript:". A browser percent-decodes such a link
// before it runs the script, and drops tabs and line breaks from any URL: "%", control
// characters and the blank are written %XX, so the script that runs is the text given.
std::string JavascriptUrlText(const std::string& script);

}  // namespace galerie
