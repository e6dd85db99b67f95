// Page themes: the header and footer lines that surround the table of previews. "classic" is the window's default page
// text; other themes are data files, <data folder>/themes/<name>/header.htm and footer.htm.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace galerie {

// A theme name or title the page cannot take; the command line reports it as bad usage.
class EPageSettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPageText {
    std::vector<std::string> header, footer;
};

inline constexpr const char* kClassicTheme = "classic";
inline constexpr const char* kModernTheme = "modern";

// The name when it is a theme's; otherwise throws EPageSettingError.
const std::string& CheckedThemeName(const std::string& name);

// The folders searched for theme data, first match wins: $GALERIE_DATA_DIR when set,
// ../share/galerie beside the running program (the build tree and any installed prefix),
// then the data folder of the configured install prefix.
std::vector<std::string> ThemeDataFolders();

// The page text of a theme. An unknown name is an EPageSettingError; a theme whose files are in
// none of the folders throws an EFOpenError naming the folders searched.
TPageText ThemePageText(const std::string& name, const std::vector<std::string>& dataFolders);

// The header lines with the text of the first <title> element and of the first <h1>
// heading replaced by the title, HTML-escaped. Throws EPageSettingError when the header has
// no <title> element on one line.
std::vector<std::string> WithPageTitle(std::vector<std::string> header, const std::string& title);

}  // namespace galerie
