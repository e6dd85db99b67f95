#include "exif/exif_print.h"

#include <string>

namespace galerie {

namespace {

void Line(std::ostream& out, const char* name, const std::string& value) { out << name << ": " << value << '\n'; }

// Codes are 8-bit numbers: widen them so they print as digits, not as characters.
void Line(std::ostream& out, const char* name, std::uint32_t value) { out << name << ": " << value << '\n'; }

void Line(std::ostream& out, const char* name, std::int32_t value) { out << name << ": " << value << '\n'; }

void Flag(std::ostream& out, const char* name, bool value) {
    out << name << ": " << (value ? "true" : "false") << '\n';
}

}  // namespace

void PrintExif(const TExif& e, std::ostream& out) {
    Line(out, "ImageDescription", e.ImageDescription);
    Line(out, "Make", e.Make);
    Line(out, "Model", e.Model);
    Line(out, "Orientation", std::uint32_t{e.Orientation});
    Line(out, "OrientationText", e.OrientationText);
    Line(out, "Copyright", e.Copyright);
    Flag(out, "HasExif", e.HasExif);
    Line(out, "DateTime", e.DateTime);
    Line(out, "DateTimeOriginal", e.DateTimeOriginal);
    Line(out, "DateTimeDigitized", e.DateTimeDigitized);
    Line(out, "UserComment", e.UserComment);
    Line(out, "ExposureTime", e.ExposureTime);
    Line(out, "FNumber", e.FNumber);
    Line(out, "ShutterSpeedValue", e.ShutterSpeedValue);
    Line(out, "ApertureValue", e.ApertureValue);
    Line(out, "MaxApertureValue", e.MaxApertureValue);
    Line(out, "ExposureProgram", std::uint32_t{e.ExposureProgram});
    Line(out, "ExposureProgramText", e.ExposureProgramText);
    Line(out, "PixelXDimension", e.PixelXDimension);
    Line(out, "PixelYDimension", e.PixelYDimension);
    Line(out, "XResolution", e.XResolution);
    Line(out, "YResolution", e.YResolution);
    Line(out, "MeteringMode", std::uint32_t{e.MeteringMode});
    Line(out, "MeteringModeText", e.MeteringModeText);
    Line(out, "LightSource", std::uint32_t{e.LightSource});
    Line(out, "LightSourceText", e.LightSourceText);
    Line(out, "Flash", std::uint32_t{e.Flash});
    Line(out, "FlashText", e.FlashText);
    Line(out, "ISOSpeedRatings", std::uint32_t{e.ISOSpeedRatings});
    Line(out, "Software", e.Software);
    Line(out, "Artist", e.Artist);
    Line(out, "CompressedBitsPerPixel", e.CompressedBitsPerPixel);
    Line(out, "ExifIfdOffset", e.ExifIfdOffset);
    Flag(out, "BigEndian", e.BigEndian);
}

}  // namespace galerie
