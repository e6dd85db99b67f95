#include "resample/two_pass.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/errors.h"

namespace galerie {

namespace {

TRowWalk WalkRows(TRgbBitmap& bitmap) {
    // Both rows are reached by index, so a bitmap of fewer than two rows fails here with
    // "Scan line index out of range".
    std::uint8_t* row0 = bitmap.ScanLine(0);
    std::uint8_t* row1 = bitmap.ScanLine(1);
    return {row0, row1 - row0};
}

void RunSteps(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support,
              const TPassFunctions& passes, int threads) {
    const std::int32_t dstW = Dest.Width();
    const std::int32_t dstH = Dest.Height();
    const std::int32_t srcW = Source.Width();
    const std::int32_t srcH = Source.Height();
    CheckSourceAndSupport(srcW, srcH, Support);

    // The work bitmap and every list are owned here and released on every path. A Dest
    // without pixels (a side below 1) gives an empty work bitmap, and fails below with the
    // row-access error unless a division by zero comes first.
    TRgbBitmap work(dstW, srcH, TPixelInit::Unspecified);  // the horizontal pass writes every pixel
    const float horizontalScale = AxisScaleFactor(srcW, dstW);
    const float verticalScale = AxisScaleFactor(srcH, dstH);
    // TRgbBitmap holds 24-bit pixels only, so no layout needs converting here.
    {
        const TAxisFilter axis = MakeAxisFilter(horizontalScale, Support, dstW);
        const auto lists = SharedTapLists(srcW, dstW, axis, Kernel, Support);
        if (dstW > 0) passes.Horizontal(Source, *lists, work, threads);
    }  // unless kept for later calls, the horizontal lists go before the vertical ones are built
    const TAxisFilter axis = MakeAxisFilter(verticalScale, Support, dstH);
    const auto lists = SharedTapLists(srcH, dstH, axis, Kernel, Support);
    const TRowWalk workRows = WalkRows(work);
    const TRowWalk destRows = WalkRows(Dest);
    passes.Vertical(workRows, destRows, dstW, *lists, threads);
}

}  // namespace

void CheckSourceAndSupport(std::int32_t sourceWidth, std::int32_t sourceHeight, float support) {
    if (sourceWidth < 1 || sourceHeight < 1) throw EInvalidGraphicOperation(kSourceTooSmall);
    // A support of 0 or less, or one that is not a number, has no sensible window.
    if (!(support > 0.0f) || !std::isfinite(support)) throw EInvalidGraphicOperation(kInvalidSupport);
}

void RunTwoPasses(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support,
                  const TPassFunctions& passes, int threads) {
    try {
        RunSteps(Source, Dest, Kernel, Support, passes, std::max(threads, 1));
    } catch (const std::bad_alloc&) {
        // Lists and tiles that cannot be had fail like a bitmap that cannot: same error.
        throw EOutOfResources(kOutOfMemory);
    }
}

}  // namespace galerie
