/*
 * Supplies the header and footer lines of a page theme and puts a title into the header. The
 * classic theme's lines are built in; the modern theme's are read from the first data folder
 * holding both of its files. ThemeDataFolders gives the search order, ThemePageText walks it, and
 * WithPageTitle then edits the header lines it is given. Failures are thrown as exceptions.
 */
#include "gallery/page_theme.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "gallery/default_page_text.h"
#include "gallery/index_page_lines.h"
#include "platform/errors.h"
#include "platform/files.h"

// The build names its install prefix's data folder; a build that does not (the fuzz
// targets) looks in the usual one.
#ifndef GALERIE_INSTALLED_DATA_DIR
#define GALERIE_INSTALLED_DATA_DIR "/usr/local/share/galerie"
#endif

namespace galerie {

namespace {

std::vector<std::string> ReadPageTextFile(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    return SplitPageText(std::string(bytes.begin(), bytes.end()));
}

// The folder of the running program, empty when the system does not tell.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

// Replaces the text between the first <tag> and the following </tag> on one line.
bool ReplaceElementText(std::vector<std::string>& lines, const std::string& tag, const std::string& text) {
    // The tag must match exactly, case included and without attributes: "<h1 class=x>" is not
    // found. A line that opens the element but does not close it is passed over.
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (auto& line : lines) {
        const auto start = line.find(open);
        if (start == std::string::npos) continue;
        const auto end = line.find(close, start + open.size());
        if (end == std::string::npos) continue;
        line.replace(start + open.size(), end - start - open.size(), text);
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> ThemeDataFolders() {
    std::vector<std::string> folders;
    // A variable set to an empty string counts as unset.
    if (const char* configured = std::getenv("GALERIE_DATA_DIR"); configured && *configured)
        folders.push_back(configured);
    if (const auto program = ProgramFolder(); !program.empty())
        folders.push_back((program.parent_path() / "share" / "galerie").string());
    folders.push_back(GALERIE_INSTALLED_DATA_DIR);
    return folders;
}

// Returns the caller's own string by reference, so the result must not outlive the argument.
const std::string& CheckedThemeName(const std::string& name) {
    if (name != kClassicTheme && name != kModernTheme)
        throw EPageSettingError("neznámý motiv '" + name + "' (classic nebo modern)");
    return name;
}

TPageText ThemePageText(const std::string& name, const std::vector<std::string>& dataFolders) {
    // The name is checked before it becomes part of a path, and the classic theme returns without
    // looking at any folder.
    if (CheckedThemeName(name) == kClassicTheme) return {DefaultHeaderLines(), DefaultFooterLines()};
    std::string searched;
    for (const auto& folder : dataFolders) {
        const std::string theme = folder + "/themes/" + name + "/";
        // Both files or neither: a folder with only one is passed over, so header and footer never
        // come from different folders.
        if (FileExists(theme + "header.htm") && FileExists(theme + "footer.htm"))
            return {ReadPageTextFile(theme + "header.htm"), ReadPageTextFile(theme + "footer.htm")};
        searched += (searched.empty() ? "" : ", ") + theme;
    }
    throw EFOpenError("Motiv " + name + " nenalezen (hledán v: " + searched + ")");
}

std::vector<std::string> WithPageTitle(std::vector<std::string> header, const std::string& title) {
    const std::string escaped = HtmlEscape(title);
    // The header is a copy, so a throw here leaves the caller's lines unchanged.
    if (!ReplaceElementText(header, "title", escaped))
        throw EPageSettingError("volba --title chce hlavičku s prvkem <title>, jakou má motiv modern");
    // The heading is optional: a header without a plain <h1> keeps its new title and raises no
    // error.
    ReplaceElementText(header, "h1", escaped);
    return header;
}

}  // namespace galerie
