// Description texts of the coded EXIF values.
#pragma once

#include <array>
#include <cstdint>

namespace galerie {

// Orientation codes 1 to 8 select entries 0 to 7; any other code the last entry.
inline constexpr std::array<const char*, 9> OrientationTexts = {
    "Normal",
    "Mirrored",
    "Rotated 180",
    "Rotated 180, mirrored",
    "Rotated 90 left, mirrored",
    "Rotated 90 right",
    "Rotated 90 right, mirrored",
    "Rotated 90 left",
    "Unknown",
};

// Indexed by the exposure-program code.
inline constexpr std::array<const char*, 9> ExposureProgramTexts = {
    "Unknown",          "Manual Control", "Normal Program", "Aperture Priority", "Shutter Priority",
    "Creative Program", "Action Program", "Portrait Mode",  "Landscape Mode",
};

// Indexed by the metering-mode code.
inline constexpr std::array<const char*, 8> MeteringModeTexts = {
    "Unknown", "Average", "Center Weighted Average", "Spot", "Multi Spot", "Pattern", "Partial", "Other",
};

// A code and its text, for the tables that are not indexed by the code.
struct TCodeText {
    std::uint32_t Code;
    const char* Text;
};

// Light-source codes that have a text of their own; every other code is "Unknown".
inline constexpr std::array<TCodeText, 12> LightSourceTexts = {{
    {0, "Unknown"},
    {1, "Daylight"},
    {2, "Flourescent"},
    {3, "Tungsten"},
    {10, "Flash"},
    {17, "Standard Light A"},
    {18, "Standard Light B"},
    {19, "Standard Light C"},
    {20, "D55"},
    {21, "D65"},
    {22, "D75"},
    {255, "Other"},
}};

// Flash codes that have a text of their own; every other code is "No Flash".
inline constexpr std::array<TCodeText, 5> FlashTexts = {{
    {0, "No Flash"},
    {1, "Flash"},
    {5, "Flash No Strobe"},
    {7, "Flash Strobe"},
    {25, "Flash (Auto)"},
}};

// The description of a value, chosen by the whole 32-bit value.
const char* OrientationDescription(std::uint32_t code);
const char* ExposureProgramDescription(std::uint32_t code);
const char* MeteringModeDescription(std::uint32_t code);
const char* LightSourceDescription(std::uint32_t code);
const char* FlashDescription(std::uint32_t code);

}  // namespace galerie
