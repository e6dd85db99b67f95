// The orientation stage: the decoded photograph turned (or mirrored) when its EXIF
// orientation asks for it and turning is on.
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

bool SwapsSides(TOrientationTurn turn) {
    return turn == TOrientationTurn::Clockwise || turn == TOrientationTurn::CounterClockwise ||
           turn == TOrientationTurn::Transpose || turn == TOrientationTurn::Transverse;
}

namespace {

// The quarter turns: 5 turns like 6 and 7 like 8, without the mirror; codes 2, 3 and 4
// leave the photograph as decoded.
TOrientationTurn QuarterTurnFor(std::uint8_t orientation) {
    switch (orientation) {
        case 5:
        case 6: return TOrientationTurn::Clockwise;
        case 7:
        case 8: return TOrientationTurn::CounterClockwise;
        default: return TOrientationTurn::None;
    }
}

// Every code, so that the photograph stands upright as a viewer shows it.
TOrientationTurn FullTurnFor(std::uint8_t orientation) {
    switch (orientation) {
        case 2: return TOrientationTurn::Mirror;
        case 3: return TOrientationTurn::HalfTurn;
        case 4: return TOrientationTurn::Flip;
        case 5: return TOrientationTurn::Transpose;
        case 7: return TOrientationTurn::Transverse;
        default: return QuarterTurnFor(orientation);
    }
}

// The mode matters only for the codes whose two readings differ.
bool ModeMatters(std::uint8_t orientation) { return orientation >= 2 && orientation <= 7 && orientation != 6; }

}  // namespace

TOrientationTurn TurnForOrientation(std::uint8_t code, bool rotateByExif, TOrientationMode mode) {
    TOrientationTurn turn = QuarterTurnFor(code);
    if (ModeMatters(code) && mode == TOrientationMode::All) turn = FullTurnFor(code);
    return rotateByExif ? turn : TOrientationTurn::None;
}

// The settings are read only where they decide something, in this order: the read log pins it.
TOrientationTurn TGallery::OrientationTurn(const std::string& source) {
    std::uint8_t orientation = 0;
    {
        TExif exif;  // read in every conversion, whether turning is on or not
        exif.ReadFromFile(source);
        // libheif has already turned a HEIF image as its boxes say: not a second time.
        orientation = exif.InHeif ? 0 : exif.Orientation;
    }
    TOrientationTurn turn = QuarterTurnFor(orientation);
    if (ModeMatters(orientation) && Settings().OrientationMode() == TOrientationMode::All)
        turn = FullTurnFor(orientation);
    if (turn == TOrientationTurn::None) return turn;
    return Settings().RotateByExif() ? turn : TOrientationTurn::None;
}

void TGallery::CorrectOrientation(const std::string& source, TRgbBitmap& bitmap) {
    TurnBitmap(bitmap, OrientationTurn(source));
}

namespace {

// copy(first, count) over the indices [0, total), with PumpAndCheckStopInLoop's point
// before every index: the indices between two clock reads are copied in one run and only
// counted, and the point is called where it reads the clock, before its index is copied.
template <typename Copy>
void WithPointPerPixel(TGallery& gallery, std::int32_t total, Copy copy) {
    std::int32_t at = 0;
    while (at < total) {
        const auto quiet = static_cast<std::int32_t>(
            std::min<std::uint32_t>(gallery.QuietHotCalls(), static_cast<std::uint32_t>(total - at)));
        if (quiet > 0) {
            gallery.CountQuietHotCalls(static_cast<std::uint32_t>(quiet));
            copy(at, quiet);
            at += quiet;
        }
        if (at < total) {
            gallery.PumpAndCheckStopInLoop();
            copy(at, 1);
            ++at;
        }
    }
}

}  // namespace

void TGallery::PassTurnPumpPoints(std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        Pump();
        CheckStop();
        WithPointPerPixel(*this, width, [](std::int32_t, std::int32_t) {});
    }
}

namespace {

// The turns that swap the sides: source (x, y) goes to (y, x), with the column counted
// from the right when `reverseRows` (H - 1 - y) and the row from the bottom when
// `reverseColumns` (W - 1 - x). Clockwise reverses the rows, counter-clockwise the
// columns, the transverse mirror both and the transpose neither.
void CopySwappingSides(TGallery& gallery, const TRgbBitmap& bitmap, TRgbBitmap& scratch, bool reverseRows,
                       bool reverseColumns) {
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    const std::uint8_t* const from = bitmap.Data();
    std::uint8_t* const to = scratch.Data();
    const std::ptrdiff_t fromRow = static_cast<std::ptrdiff_t>(width) * kPixelBytes;
    const std::ptrdiff_t toRow = static_cast<std::ptrdiff_t>(height) * kPixelBytes;
    // The copy runs down strips of source rows, so that consecutive writes land side by
    // side in one scratch row rather than a whole scratch row apart. Each row's pump and
    // stop test still come before any of its pixels, and each pixel has its own point.
    for (std::int32_t top = 0; top < height; top += kTurnStripRows) {
        const std::int32_t rows = std::min(kTurnStripRows, height - top);
        for (std::int32_t y = top; y < top + rows; ++y) {
            gallery.Pump();
            gallery.CheckStop();
        }
        // With the rows reversed the strip's bottom row lands leftmost, so it is read
        // bottom to top; either way the writes move forward through the scratch row.
        const std::int32_t firstY = reverseRows ? top + rows - 1 : top;
        const std::ptrdiff_t inStep = reverseRows ? -fromRow : fromRow;
        const std::ptrdiff_t outColumn = reverseRows ? height - 1 - firstY : top;
        for (std::int32_t x = 0; x < width; ++x) {
            // Byte offsets: a pointer stepped past the strip's first row would leave the buffer.
            const std::ptrdiff_t in = firstY * fromRow + static_cast<std::ptrdiff_t>(x) * kPixelBytes;
            const std::ptrdiff_t outRow = reverseColumns ? width - 1 - x : x;
            const std::ptrdiff_t out = outRow * toRow + outColumn * kPixelBytes;
            WithPointPerPixel(gallery, rows, [&](std::int32_t first, std::int32_t count) {
                // Gathered first, then stored in one piece: one store of up to 48 bytes into
                // the scratch row instead of two small ones per pixel.
                std::uint8_t column[kTurnStripRows * kPixelBytes];
                for (std::int32_t k = 0; k < count; ++k)
                    std::memcpy(column + k * kPixelBytes, from + in + (first + k) * inStep, kPixelBytes);
                std::memcpy(to + out + first * kPixelBytes, column, static_cast<std::size_t>(count) * kPixelBytes);
            });
        }
    }
}

// The mirrors and the half turn: source (x, y) goes to (W - 1 - x or x, H - 1 - y or y).
void CopyKeepingSides(TGallery& gallery, const TRgbBitmap& bitmap, TRgbBitmap& scratch, bool mirrorColumns,
                      bool mirrorRows) {
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    for (std::int32_t y = 0; y < height; ++y) {
        gallery.Pump();
        gallery.CheckStop();
        const std::uint8_t* in = bitmap.ScanLine(y);
        std::uint8_t* const outRow = scratch.ScanLine(mirrorRows ? height - 1 - y : y);
        WithPointPerPixel(gallery, width, [&](std::int32_t first, std::int32_t count) {
            if (!mirrorColumns) {  // the pixels keep their order: one copy
                std::memcpy(outRow + static_cast<std::ptrdiff_t>(first) * kPixelBytes,
                            in + static_cast<std::ptrdiff_t>(first) * kPixelBytes,
                            static_cast<std::size_t>(count) * kPixelBytes);
                return;
            }
            for (std::int32_t x = first; x < first + count; ++x)
                std::memcpy(outRow + static_cast<std::ptrdiff_t>(width - 1 - x) * kPixelBytes,
                            in + static_cast<std::ptrdiff_t>(x) * kPixelBytes, kPixelBytes);
        });
    }
}

}  // namespace

void TGallery::TurnBitmap(TRgbBitmap& bitmap, TOrientationTurn turn) {
    if (turn == TOrientationTurn::None) return;
    const bool swap = SwapsSides(turn);
    // Every pixel is copied in.
    TRgbBitmap scratch(swap ? bitmap.Height() : bitmap.Width(), swap ? bitmap.Width() : bitmap.Height(),
                       TPixelInit::Unspecified);
    using enum TOrientationTurn;
    if (swap)
        CopySwappingSides(*this, bitmap, scratch, turn == Clockwise || turn == Transverse,
                          turn == CounterClockwise || turn == Transverse);
    else
        CopyKeepingSides(*this, bitmap, scratch, turn == Mirror || turn == HalfTurn, turn == Flip || turn == HalfTurn);
    bitmap = std::move(scratch);
}

}  // namespace galerie
