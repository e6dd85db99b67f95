#include "exif/exif_tags.h"

#include <array>

#include "exif/exif_tables.h"

namespace galerie {

namespace {

using V = TTagValue;

const std::array<TTagRule, 11> kIfd0Tags = {{
    {0x010E, V::Text, &TExif::ImageDescription},
    {0x010F, V::Text, &TExif::Make},
    {0x0110, V::Text, &TExif::Model},
    {0x0112, V::CodeByCode, &TExif::OrientationText, &TExif::Orientation, nullptr, OrientationDescription},
    {0x011A, V::Numerator, nullptr, nullptr, &TExif::XResolution},
    {0x011B, V::Numerator, nullptr, nullptr, &TExif::YResolution},
    {0x0131, V::Text, &TExif::Software},
    {0x0132, V::Text, &TExif::DateTime},
    {0x013B, V::Text, &TExif::Artist},
    {0x8298, V::Text, &TExif::Copyright},
    {0x8769, V::ExifPointer},
}};

const std::array<TTagRule, 16> kExifTags = {{
    {0x829A, V::Seconds, &TExif::ExposureTime},
    {0x829D, V::Decimal, &TExif::FNumber},
    {0x8822, V::CodeByValue, &TExif::ExposureProgramText, &TExif::ExposureProgram, nullptr, ExposureProgramDescription},
    {kIsoSpeedRatingsTag, V::Iso},
    {0x9003, V::Text, &TExif::DateTimeOriginal},
    {0x9004, V::Text, &TExif::DateTimeDigitized},
    {0x9102, V::Decimal, &TExif::CompressedBitsPerPixel},
    {0x9201, V::ShutterSpeed, &TExif::ShutterSpeedValue},
    {0x9202, V::Decimal, &TExif::ApertureValue},     // the APEX value as stored
    {0x9205, V::Decimal, &TExif::MaxApertureValue},  // the APEX value as stored
    {0x9207, V::CodeByValue, &TExif::MeteringModeText, &TExif::MeteringMode, nullptr, MeteringModeDescription},
    {0x9208, V::CodeByValue, &TExif::LightSourceText, &TExif::LightSource, nullptr, LightSourceDescription},
    {0x9209, V::CodeByValue, &TExif::FlashText, &TExif::Flash, nullptr, FlashDescription},
    {0x9286, V::Text, &TExif::UserComment},
    {0xA002, V::Whole, nullptr, nullptr, &TExif::PixelXDimension},
    {0xA003, V::Whole, nullptr, nullptr, &TExif::PixelYDimension},
}};

}  // namespace

std::span<const TTagRule> Ifd0Tags() { return kIfd0Tags; }
std::span<const TTagRule> ExifTags() { return kExifTags; }

const TTagRule* FindTagRule(std::span<const TTagRule> table, std::uint16_t tag) {
    for (const TTagRule& rule : table)
        if (rule.Tag == tag) return &rule;
    return nullptr;
}

}  // namespace galerie
