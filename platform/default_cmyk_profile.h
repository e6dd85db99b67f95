// The CMYK profile that a CMYK photograph without a usable profile of its own is read
// through: Ghostscript's default CMYK profile (a press on coated paper), which Debian ships
// in the package libgs-common.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace galerie {

inline constexpr const char* kDefaultCmykProfilePath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
inline constexpr const char* kDefaultCmykProfilePackage = "libgs-common";

// The profile's bytes, read once for the process (the path is for tests; a profile read
// from another path is not kept). A missing or unreadable file throws EFOpenError with a
// message that names the file and the package that installs it.
std::vector<std::uint8_t> DefaultCmykProfile(const std::string& path = kDefaultCmykProfilePath);

}  // namespace galerie
