// Every field of a TExif as "Name: value" lines, in declaration order.
#pragma once

#include <ostream>

#include "exif/exif.h"

namespace galerie {

// Texts are written as stored (raw bytes), codes and numbers in decimal, flags as
// "true" or "false". SourceFile is no value and is left out.
void PrintExif(const TExif& exif, std::ostream& out);

}  // namespace galerie
