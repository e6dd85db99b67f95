// The profile reassembly on arbitrary bytes taken as a JPEG file's head: a whole profile is
// never larger than the bytes it came from, a damaged set says why, and a profile found is
// offered to the sRGB conversion, which takes it or says why not.
#include "fuzz/fuzz_inputs.h"
#include "platform/icc_profile.h"
#include "platform/srgb_conversion.h"

namespace galerie::fuzz {

std::string CheckIccProfileInput(const std::uint8_t* data, std::size_t size) {
    const TIccProfileRead read = ReadIccProfile(std::span(data, size));
    switch (read.state) {
        case TIccProfileState::Absent:
            if (!read.bytes.empty()) return "a profile that is absent has bytes";
            break;
        case TIccProfileState::Damaged:
            if (read.damage.empty() || !read.bytes.empty())
                return "a damaged profile without its reason, or with bytes";
            break;
        case TIccProfileState::Described:  // a HEIF file's nclx description, which heif_fuzz looks at
            if (read.bytes.empty() == read.damage.empty()) return "an nclx description with both or neither";
            break;
        case TIccProfileState::Present: {
            if (read.bytes.empty() || read.bytes.size() > size) return "a profile of impossible size";
            const TSrgbChoice choice = SrgbConversionFor(read.bytes, TDecodedColours::Rgb);
            if (choice.conversion && !choice.problem.empty()) return "a conversion with a problem";
            if (choice.conversion) {
                std::uint8_t row[3 * 4] = {0, 0, 0, 255, 255, 255, 12, 200, 99, 1, 2, 3};
                choice.conversion->ConvertRow(row, 4);
            }
            break;
        }
    }
    return {};
}

}  // namespace galerie::fuzz
