// galerie-cli exif FILE...: what the EXIF reader and the colour profile's reader see in each
// photograph.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace galerie::cli {

// Prints every field of each file's TExif record to `out`, then whether it carries a colour
// profile and the profile's description, a blank line between files.
// A file that cannot be read is reported on `err` and the next one follows.
// Returns 0 when every file was read, 1 otherwise.
int RunExifCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace galerie::cli
