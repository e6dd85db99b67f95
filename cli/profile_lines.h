// The colour profile's lines of a galerie-cli exif record, after the EXIF fields and in
// their form ("Name: value").
#pragma once

#include <ostream>

#include "platform/icc_profile.h"

namespace galerie::cli {

// "IccProfile: " none, present or damaged (segments that make no whole profile, which
// --colour leaves out), then "IccProfileDescription: " the profile's own description
// (empty when there is none to show).
void PrintIccProfile(const TIccProfileRead& profile, std::ostream& out);

}  // namespace galerie::cli
