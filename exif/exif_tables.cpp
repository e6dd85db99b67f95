#include "exif/exif_tables.h"

namespace galerie {

namespace {

template <std::size_t N>
const char* Lookup(const std::array<TCodeText, N>& table, std::uint32_t code, const char* otherwise) {
    for (const TCodeText& row : table)
        if (row.Code == code) return row.Text;
    return otherwise;
}

}  // namespace

const char* OrientationDescription(std::uint32_t code) {
    if (code >= 1 && code <= 8) return OrientationTexts[code - 1];
    return OrientationTexts.back();
}

const char* ExposureProgramDescription(std::uint32_t code) {
    if (code < ExposureProgramTexts.size()) return ExposureProgramTexts[code];
    return "Unknown";
}

const char* MeteringModeDescription(std::uint32_t code) {
    if (code < MeteringModeTexts.size()) return MeteringModeTexts[code];
    return "Unknown";
}

const char* LightSourceDescription(std::uint32_t code) { return Lookup(LightSourceTexts, code, "Unknown"); }

const char* FlashDescription(std::uint32_t code) { return Lookup(FlashTexts, code, "No Flash"); }

}  // namespace galerie
