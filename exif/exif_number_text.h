// Numbers written as text the way the EXIF values show them.
#pragma once

#include <string>

namespace galerie {

// Fixed notation with exactly `decimals` decimals (0 gives a whole number without a
// point): the value is rounded first to 18 significant decimal digits, then to the
// given decimals with halves away from zero. No leading blanks, no digit grouping.
// A value that is not finite gives the empty text.
std::string FormatFixedRounded(long double value, int decimals);

}  // namespace galerie
