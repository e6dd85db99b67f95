// The ICC colour profile that a JPEG file carries in its APP2 "ICC_PROFILE" segments: a
// profile longer than one segment holds is split over several, each numbered with its
// place and the count of the set. Only the markers before the first scan are looked at.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace galerie {

enum class TIccProfileState {
    Absent,   // no ICC_PROFILE segment
    Present,  // a complete set, reassembled
    Damaged,  // segments that do not make a whole profile; the photograph is taken as untagged
    // No ICC profile, but a HEIF file's nclx colour description that is not sRGB's: its
    // profile made by Little CMS, or why none can be made. Under keep it is no profile.
    Described,
};

struct TIccProfileRead {
    TIccProfileState state = TIccProfileState::Absent;
    std::vector<std::uint8_t> bytes;  // the profile, when Present or Described
    std::string damage;               // what is wrong, when Damaged; why no profile is made, when Described (English)
    int components = 0;               // of the frame header before the first scan; 0 when none was seen
};

// Reassembles the profile from the payloads of a file's APP2 segments in file order
// (without the marker and length); segments of other kinds are skipped.
TIccProfileRead ReassembleIccProfile(const std::vector<std::span<const std::uint8_t>>& app2Payloads);

// Walks a JPEG file's markers up to the first scan and reassembles the profile. Bytes that
// are no JPEG give Absent; a file cut short gives what its head holds. A HEIF file's
// profile or nclx description is read by libheif (Absent when it has neither, its nclx
// describes sRGB, or its boxes cannot be read).
TIccProfileRead ReadIccProfile(std::span<const std::uint8_t> jpeg);

// The same for a file, reading only its head (the markers up to the first scan), not the
// compressed image. Throws "Cannot open file ..." as ReadWholeFile does.
TIccProfileRead ReadIccProfileOfFile(const std::string& path);

}  // namespace galerie
