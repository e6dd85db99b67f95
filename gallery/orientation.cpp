// The orientation stage: a quarter turn of the decoded photograph when its EXIF
// orientation asks for one and turning is on.
#include <cstdint>
#include <cstring>

#include "exif/exif.h"
#include "gallery/gallery.h"

namespace galerie {

namespace {

enum class TTurn { Clockwise, CounterClockwise };

constexpr std::ptrdiff_t kPixelBytes = 3;

}  // namespace

void TGallery::CorrectOrientation(const std::string& source, TRgbBitmap& bitmap) {
    std::uint8_t orientation = 0;
    {
        TExif exif;  // read in every conversion, whether turning is on or not
        exif.ReadFromFile(source);
        orientation = exif.Orientation;
    }
    // Only the quarter turns are made: 5 turns like 6 and 7 like 8, without the mirror;
    // codes 2, 3 and 4 leave the photograph as decoded.
    TTurn turn;
    if (orientation == 7 || orientation == 8)
        turn = TTurn::CounterClockwise;
    else if (orientation == 5 || orientation == 6)
        turn = TTurn::Clockwise;
    else
        return;
    if (!Settings().RotateByExif()) return;

    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    TRgbBitmap scratch(height, width);
    const std::uint8_t* const from = bitmap.Data();
    std::uint8_t* const to = scratch.Data();
    // Byte offsets into the scratch bitmap. Moving one source column on moves one row down
    // (clockwise) or up (counter-clockwise) there; moving one source row on, one column.
    const std::ptrdiff_t toRow = static_cast<std::ptrdiff_t>(height) * kPixelBytes;
    const std::ptrdiff_t stepX = turn == TTurn::Clockwise ? toRow : -toRow;
    const std::uint8_t* in = from;
    for (std::int32_t y = 0; y < height; ++y) {
        Pump();
        CheckStop();
        // Source (x, y) goes to (H - 1 - y, x) clockwise and to (y, W - 1 - x) counter-clockwise.
        std::ptrdiff_t out = turn == TTurn::Clockwise ? static_cast<std::ptrdiff_t>(height - 1 - y) * kPixelBytes
                                                      : (width - 1) * toRow + y * kPixelBytes;
        for (std::int32_t x = 0; x < width; ++x, in += kPixelBytes, out += stepX) {
            PumpAndCheckStopInLoop();
            std::memcpy(to + out, in, kPixelBytes);
        }
    }
    bitmap = std::move(scratch);
}

}  // namespace galerie
