// Values refused before anything is written, each with a Czech message naming its option
// (UsageError, exit status 2): folder and name settings that would put images outside the
// output folder or link them wrongly, files the page needs that cannot be read, and size
// limits that no photograph could be made to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace galerie::cli {

// The image folder must lie below the output folder: no absolute path (the page would
// link it as an address of the site's root), no ".." that climbs out of it.
const std::string& CheckedImageFolder(const std::string& folder);

// A name prefix is part of a file name, never a folder.
const std::string& CheckedNamePrefix(const std::string& prefix);

// The bytes of a file an option names (--header, --footer, --list); one that is not
// there is bad usage, one that cannot be read throws as ReadWholeFile.
std::vector<std::uint8_t> ReadOptionFile(const std::string& option, const std::string& path);

// The largest side the resampler makes: each destination pixel takes at least nine tap
// positions (support 3 both ways, plus the window's ends), and an axis holds at most
// kMaxAxisTaps of them.
std::int64_t LargestMadeSide();

// A display limit above LargestMadeSide fails every photograph it applies to while
// photographs are enlarged (without enlargement no photograph reaches it); `scale` is
// what the largest image multiplies the limit by (2 with --hidpi).
void CheckLimitCanBeMade(const std::string& option, const std::string& limit, bool enlarge, int scale = 1);

// --hidpi only with the modern theme, whose page offers the twice-sized images: the
// classic page stays as it is, so the files would only take room.
void CheckHiDpiTheme(bool hiDpi, const std::string& theme);

}  // namespace galerie::cli
