#include "gallery/modern_page_cell.h"

#include "gallery/gallery_defaults.h"
#include "gallery/index_page_lines.h"
#include "gallery/page_address.h"

namespace galerie {

std::string ShortDate(const std::string& dateTime) {
    if (dateTime.size() <= 10) return {};
    return dateTime.substr(8, 2) + "." + dateTime.substr(5, 2) + "." + dateTime.substr(0, 4);
}

std::string ModernPhotoCell(const TModernCell& cell) {
    const std::string displayPath = UrlPathEncode(cell.displayFolder + cell.stem + kDisplayNameSuffix);
    const std::string previewPath = UrlPathEncode(cell.previewFolder + cell.stem + kPreviewNameSuffix);
    std::string alt = "Fotografie " + std::to_string(cell.number) + " z " + std::to_string(cell.count);
    if (const std::string date = ShortDate(cell.dateTime); !date.empty()) alt += ", " + date;

    std::string out = "<a href=\"" + HtmlEscape(displayPath) + "\"><img src=\"" + HtmlEscape(previewPath) + "\"";
    if (cell.previewSize)
        out += " width=\"" + std::to_string(cell.previewSize->width) + "\" height=\"" +
               std::to_string(cell.previewSize->height) + "\"";
    out += " alt=\"" + HtmlEscape(alt) + "\"";
    if (cell.lazy) out += " loading=\"lazy\"";
    out += " decoding=\"async\"></a>";
    return out + DateCaption(cell.dateTime);
}

}  // namespace galerie
