// The orientation stage: a quarter turn of the decoded photograph when its EXIF
// orientation asks for one and turning is on.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "exif/exif.h"
#include "gallery/gallery.h"

namespace galerie {

namespace {

constexpr std::ptrdiff_t kPixelBytes = 3;

// Source rows copied together in a turn; 16 rows give 48 contiguous bytes per scratch row.
constexpr std::int32_t kTurnStripRows = 16;

}  // namespace

TQuarterTurn TGallery::OrientationTurn(const std::string& source) {
    std::uint8_t orientation = 0;
    {
        TExif exif;  // read in every conversion, whether turning is on or not
        exif.ReadFromFile(source);
        orientation = exif.Orientation;
    }
    // Only the quarter turns are made: 5 turns like 6 and 7 like 8, without the mirror;
    // codes 2, 3 and 4 leave the photograph as decoded.
    TQuarterTurn turn;
    if (orientation == 7 || orientation == 8)
        turn = TQuarterTurn::CounterClockwise;
    else if (orientation == 5 || orientation == 6)
        turn = TQuarterTurn::Clockwise;
    else
        return TQuarterTurn::None;
    return Settings().RotateByExif() ? turn : TQuarterTurn::None;
}

void TGallery::CorrectOrientation(const std::string& source, TRgbBitmap& bitmap) {
    TurnBitmap(bitmap, OrientationTurn(source));
}

void TGallery::PassTurnPumpPoints(std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        Pump();
        CheckStop();
        for (std::int32_t x = 0; x < width; ++x) PumpAndCheckStopInLoop();
    }
}

void TGallery::TurnBitmap(TRgbBitmap& bitmap, TQuarterTurn turn) {
    if (turn == TQuarterTurn::None) return;
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    TRgbBitmap scratch(height, width, TPixelInit::Unspecified);  // every pixel is copied in
    const std::uint8_t* const from = bitmap.Data();
    std::uint8_t* const to = scratch.Data();
    const std::ptrdiff_t fromRow = static_cast<std::ptrdiff_t>(width) * kPixelBytes;
    const std::ptrdiff_t toRow = static_cast<std::ptrdiff_t>(height) * kPixelBytes;
    // Source (x, y) goes to (H - 1 - y, x) clockwise and to (y, W - 1 - x) counter-clockwise.
    // The copy runs down strips of source rows, so that consecutive writes land side by
    // side in one scratch row rather than a whole scratch row apart. Each row's pump and
    // stop test still come before any of its pixels, and each pixel has its own point.
    for (std::int32_t top = 0; top < height; top += kTurnStripRows) {
        const std::int32_t rows = std::min(kTurnStripRows, height - top);
        for (std::int32_t y = top; y < top + rows; ++y) {
            Pump();
            CheckStop();
        }
        // Clockwise, the strip's bottom row lands leftmost, so it is read bottom to top;
        // either way the writes move forward through the scratch row.
        const bool clockwise = turn == TQuarterTurn::Clockwise;
        const std::int32_t firstY = clockwise ? top + rows - 1 : top;
        const std::ptrdiff_t inStep = clockwise ? -fromRow : fromRow;
        for (std::int32_t x = 0; x < width; ++x) {
            // Byte offsets: a pointer stepped past the strip's first row would leave the buffer.
            std::ptrdiff_t in = firstY * fromRow + static_cast<std::ptrdiff_t>(x) * kPixelBytes;
            std::ptrdiff_t out = clockwise ? x * toRow + static_cast<std::ptrdiff_t>(height - 1 - firstY) * kPixelBytes
                                           : (width - 1 - x) * toRow + static_cast<std::ptrdiff_t>(top) * kPixelBytes;
            for (std::int32_t k = 0; k < rows; ++k, in += inStep, out += kPixelBytes) {
                PumpAndCheckStopInLoop();
                std::memcpy(to + out, from + in, kPixelBytes);
            }
        }
    }
    bitmap = std::move(scratch);
}

}  // namespace galerie
