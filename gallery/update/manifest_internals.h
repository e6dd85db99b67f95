// What the manifest's reader and writer share; not for other users of the manifest.
#pragma once

#include <string>

namespace galerie {

inline constexpr int kManifestFormat = 1;

// A name as the manifest may hold it: already in its one spelling.
bool IsRecordableName(const std::string& name);

// "Záznam galerie "<path>" je poškozený (<why>); smažte ho, nebo spusťte galerie-cli bez --update"
[[noreturn]] void ManifestDamaged(const std::string& path, const std::string& why);

// The error of a manifest with a format number above the program's own.
[[noreturn]] void ManifestFromANewerVersion(const std::string& path);

}  // namespace galerie
