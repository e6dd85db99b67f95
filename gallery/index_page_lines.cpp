#include "gallery/index_page_lines.h"

#include "gallery/gallery_defaults.h"
#include "gallery/page_address.h"

namespace galerie {

namespace {

// Characters of D after its first 10 that the caption takes.
constexpr std::size_t kCaptionTailLength = 255;

}  // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string DateCaption(const std::string& dateTime) {
    if (dateTime.size() <= 10) return {};
    // "YYYY:MM:DD HH:MM:SS" gives "DD.MM.YYYY  HH:MM:SS": the blank added here and the
    // one that D has at its 11th character.
    const std::string date = dateTime.substr(8, 2) + "." + dateTime.substr(5, 2) + "." + dateTime.substr(0, 4) + " " +
                             dateTime.substr(10, kCaptionTailLength);
    // The text comes from the photograph, which anyone may have written: escaped, so a
    // date holding markup shows as text instead of becoming part of the page.
    return kCaptionStart + HtmlEscape(date) + kCaptionEnd;
}

std::string PhotoCellBody(const std::string& displayFolder, const std::string& previewFolder, const std::string& stem,
                          const std::string& caption) {
    // Each layer is undone by the browser in the opposite order: the attribute's character
    // references first, then the javascript: link's percent escapes, then the string's
    // backslashes, leaving the URL path that names the file.
    const std::string displayPath = UrlPathEncode(displayFolder + stem + kDisplayNameSuffix);
    const std::string previewPath = UrlPathEncode(previewFolder + stem + kPreviewNameSuffix);
    return kLinkStart + HtmlEscape(JavascriptUrlText(JsStringEscape(displayPath))) + kLinkMiddle +
           HtmlEscape(previewPath) + kLinkEnd + caption + kBlockEnd;
}

}  // namespace galerie
