/*
 * Refuses unusable option values by throwing UsageError and hands accepted text back unchanged, so
 * a caller can check and store in one expression. The folder and prefix checks look at the text
 * alone; of these functions only ReadOptionFile touches the disk. The limit and theme checks weigh
 * several options against each other, so they belong after the whole command line has been read.
 */
#include "cli/option_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include "cli/options.h"
#include "gallery/page_theme.h"
#include "platform/files.h"
#include "platform/str_to_int.h"
#include "resample/tap_list.h"

namespace galerie::cli {

namespace {

// True when the relative path climbs above where it starts at some point.
bool ClimbsOut(const std::string& path) {
    // The depth is tested after each part, not at the end: "../a/b" ends at depth 1 but has
    // already left the folder, while "a/../b" goes 1, 0, 1 and is accepted.
    int depth = 0;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        // Doubled slashes and "." stay at the same level; counted as folders, they would let
        // "./.." pass.
        if (part.empty() || part == ".") continue;
        depth += part == ".." ? -1 : 1;
        if (depth < 0) return true;
    }
    return false;
}

}  // namespace

const std::string& CheckedImageFolder(const std::string& folder) {
    // ClimbsOut skips the empty part before a leading slash and would count "/obr" as depth 1, so
    // absolute paths need their own test.
    if (folder.starts_with('/'))
        throw UsageError("volba --image-folder chce složku uvnitř výstupní složky, ne absolutní cestu '" + folder +
                         "'");
    if (ClimbsOut(folder))
        throw UsageError("volba --image-folder chce složku uvnitř výstupní složky, '" + folder + "' z ní vede ven");
    return folder;
}

const std::string& CheckedNamePrefix(const std::string& prefix) {
    if (prefix.find('/') != std::string::npos)
        throw UsageError("volba --prefix je začátek jména souboru a nesmí obsahovat '/', ne '" + prefix +
                         "'; složku obrázků určuje --image-folder");
    return prefix;
}

std::vector<std::uint8_t> ReadOptionFile(const std::string& option, const std::string& path) {
    // Only a file that is not there is the command line's fault; one that is there but
    // cannot be read (no regular file, no permission) is reported as every read is.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        throw UsageError("volba " + option + ": soubor '" + path + "' neexistuje");
    return ReadWholeFile(path);
}

std::int64_t LargestMadeSide() { return kLargestMadeSide; }

void CheckLimitCanBeMade(const std::string& option, const std::string& limit, bool enlarge, int scale) {
    const auto value = TryStrToInt(limit);
    // Division rounds down, so an accepted limit times `scale` stays within the largest side: 101
    // with scale 2 would allow 50, which makes 100.
    const std::int64_t largest = LargestMadeSide() / scale;
    if (enlarge && value && *value > largest)
        throw UsageError("volba " + option + " chce celé číslo nejvýš " + std::to_string(largest) +
                         (scale == 1 ? " (větší obrázek program neumí vytvořit)"
                                     : " (s --hidpi vzniká i obrázek dvakrát větší a větší program neumí vytvořit)") +
                         ", ne '" + limit + "'");
}

void CheckHiDpiTheme(bool hiDpi, const std::string& theme) {
    if (hiDpi && theme != kModernTheme)
        throw UsageError(
            "volba --hidpi platí jen s --theme modern (klasická stránka obrázky s dvojnásobnými mezemi "
            "nenabízí)");
}

}  // namespace galerie::cli
