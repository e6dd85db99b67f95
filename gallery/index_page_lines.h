// The pieces of the index page's table: literal tags, the photograph cell line and the
// date caption under a preview.
#pragma once

#include <string>

namespace galerie {

inline constexpr const char* kRowStart = "<TR>";
inline constexpr const char* kRowEnd = "</TR>";
inline constexpr const char* kCellStart = "<TD>";
inline constexpr const char* kCellEnd = "</TD>";
inline constexpr const char* kLinkStart = "<div align=center><a href=\"javascript:display('";
// The link middle and end follow the display image's and the preview's name suffixes.
inline constexpr const char* kLinkMiddle = "')\"><img src=\"";
inline constexpr const char* kLinkEnd = "\" border=0></a>";
inline constexpr const char* kBlockEnd = "</div>";
inline constexpr const char* kFiller = "&nbsp;";
inline constexpr const char* kCaptionStart =
    "<BR><center><strong><font size=1 face=Verdana, Arial, Helvetica, sans-serif>";
inline constexpr const char* kCaptionEnd = "</font></strong></center>";

// "&", "<", ">", '"' and "'" as character references; every other byte as it is.
std::string HtmlEscape(const std::string& text);

// The caption for an EXIF DateTime text D: empty when D has 10 characters or fewer;
// otherwise caption start, D's day "." month "." year " " and D from its 11th
// character on (at most 255 characters), HTML-escaped, then caption end. Characters
// are taken by position whatever they are.
std::string DateCaption(const std::string& dateTime);

// The pieces of a photograph's cell after the cell start, up to the block end: the
// link to the display image, the preview, then the caption. The image folder is read
// once for each link, so the two may differ when the setting changed in between. Both
// addresses are URL paths (page_address.h), HTML-escaped; the display image's is also a
// string inside the link's script. Folders and stems of letters, digits, "_", "-", "."
// and "/" are written as they are.
std::string PhotoCellBody(const std::string& displayFolder, const std::string& previewFolder, const std::string& stem,
                          const std::string& caption);

}  // namespace galerie
