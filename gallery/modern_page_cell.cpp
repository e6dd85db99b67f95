#include "gallery/modern_page_cell.h"

#include "gallery/gallery_defaults.h"
#include "gallery/index_page_lines.h"
#include "gallery/page_address.h"

namespace galerie {

std::string ShortDate(const std::string& dateTime) {
    if (dateTime.size() <= 10) return {};
    return dateTime.substr(8, 2) + "." + dateTime.substr(5, 2) + "." + dateTime.substr(0, 4);
}

std::string AspectRatioText(const TFrameSize& size) {
    if (size.width <= 0 || size.height <= 0) return {};
    const long long hundredths = (200LL * size.width + size.height) / (2LL * size.height);  // rounded
    if (hundredths == 0) return {};
    std::string text = hundredths >= 100 ? std::to_string(hundredths / 100) : std::string();
    if (const int fraction = static_cast<int>(hundredths % 100); fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

std::string ModernPhotoCell(const TModernCell& cell) {
    // A URL path holds letters, digits, "-._~/" and "%" only: safe as an unquoted value,
    // which a page of hundreds of cells is the lighter for.
    const std::string displayPath = UrlPathEncode(cell.displayFolder + cell.stem + kDisplayNameSuffix);
    const std::string previewPath = UrlPathEncode(cell.previewFolder + cell.stem + kPreviewNameSuffix);
    const std::string date = ShortDate(cell.dateTime);
    std::string alt = "Fotografie " + std::to_string(cell.number) + " z " + std::to_string(cell.count);
    if (!date.empty()) alt += ", " + date;

    std::string out = "<a href=" + displayPath;
    // The theme's grid sizes each link by its preview's proportions; without a size the
    // link keeps its preview's own width.
    if (cell.previewSize)
        if (const std::string ratio = AspectRatioText(*cell.previewSize); !ratio.empty()) out += " style=--r:" + ratio;
    out += "><img src=" + previewPath;
    // The 1x candidate is src itself. A page of hundreds of cells carries no second address
    // per link: the viewer forms the display image's twice-sized name from the link's.
    if (cell.preview2x)
        out += " srcset=\"" + UrlPathEncode(cell.previewFolder + cell.stem + kPreview2xNameSuffix) + " 2x\"";
    if (cell.previewSize)
        out +=
            " width=" + std::to_string(cell.previewSize->width) + " height=" + std::to_string(cell.previewSize->height);
    out += " alt=\"" + HtmlEscape(alt) + "\"";
    if (cell.lazy) out += " loading=lazy";
    out += " decoding=async>";
    // The alt already says the date to a screen reader; the caption is for the eye, and
    // under a narrow preview it goes on two lines before the year.
    if (!date.empty())
        out += "<small aria-hidden=true>" + HtmlEscape(date.substr(0, 6)) + "<wbr>" + HtmlEscape(date.substr(6)) +
               "</small>";
    return out + "</a>";
}

}  // namespace galerie
