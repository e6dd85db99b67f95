// A photograph's two images from one decode that never fills a whole bitmap: the preview
// conversion feeds the decoded rows to the resampler for the preview's width and the
// display image's width at once, makes the preview, and keeps the display width's
// horizontal pass for the display conversion that follows. A photograph that its EXIF
// orientation turns with its sides swapped goes the same way, the turn taken into the
// passes. Used when the settings cannot change during the run, so that the display limits
// read ahead are the ones the display conversion reads again; the display conversion still
// checks that they are.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "gallery/fit_size.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/jpeg_image.h"
#include "resample/resample.h"
#include "resample/row_fed_resampler.h"
#include "resample/turned_row_fed_resampler.h"

namespace galerie {

namespace {

constexpr float kSupport = 3.0f;

// A target that the whole-source path makes without any error on the way: two or more
// pixels each way (a side of 1 from a longer one divides by zero, and the passes need two
// rows) and not too large.
bool PlainTarget(const TTargetSize& size) {
    return size.Width >= 2 && size.Height >= 2 && size.Width * size.Height <= TRgbBitmap::kMaxPixels;
}

TRgbBitmap TargetBitmap(const TTargetSize& size) {
    // The last pass writes every pixel.
    return TRgbBitmap(static_cast<std::int32_t>(size.Width), static_cast<std::int32_t>(size.Height),
                      TPixelInit::Unspecified);
}

// The turns the fed rows can take: none, or one that swaps the sides (the mirrors and the
// half turn are made on the whole photograph).
bool RowFedTurn(TOrientationTurn turn) { return turn == TOrientationTurn::None || SwapsSides(turn); }

// How a turn that swaps the sides lays the turned image in the decoded rows.
TSwappedSides SidesOf(TOrientationTurn turn) {
    using enum TOrientationTurn;
    return {turn == Clockwise || turn == Transverse, turn == CounterClockwise || turn == Transverse};
}

// The size the turned photograph (decoded width x height) is scaled to.
TTargetSize TurnedTarget(std::int32_t width, std::int32_t height, TOrientationTurn turn, double heightLimit,
                         double widthLimit, bool enlarge) {
    const bool swapped = SwapsSides(turn);
    return FitTargetSize(swapped ? height : width, swapped ? width : height, heightLimit, widthLimit, enlarge);
}

// The decode, its rows fed to the horizontal passes of both widths: the two work bitmaps.
template <typename Fed>
std::array<TRgbBitmap, 2> FedWork(const TJPEGImage& jpeg, Fed& fed) {
    jpeg.DecodeRows(fed.RowBuffers(), Fed::kRowsAtOnce, [&fed](int count) { fed.AddRows(count); });
    return {fed.TakeWork(0), fed.TakeWork(1)};
}

// The rest of the resampling, from a work bitmap the fed rows made.
void FinishFromWork(const TRgbBitmap& work, TOrientationTurn turn, TRgbBitmap& scaled) {
    if (SwapsSides(turn))
        ResampleTransposedWork(work, scaled, Lanczos3Kernel, kSupport);
    else
        ResampleVertically(work, scaled, Lanczos3Kernel, kSupport);
}

}  // namespace

std::optional<TRowFedPlan> TGallery::RowFedPreviewPlan(const std::string& source, const TJPEGImage& jpeg,
                                                       double heightLimit, double widthLimit,
                                                       const TSizeLimits& displayAhead) {
    // The resampler spreads a whole source's horizontal pass over threads; fed rows, it
    // runs on the decoder's thread. With cores to spare the whole source is faster.
    if (ResampleThreads() != 1) return std::nullopt;
    const std::int32_t width = jpeg.Width();
    const std::int32_t height = jpeg.Height();
    if (width < 2 || height < 2) return std::nullopt;
    // The turn decides how the rows are fed, so it is looked at before the decoding; the
    // decision proper is read again after it, as always.
    TOrientationTurn turn;
    try {
        turn = OrientationTurn(source);
    } catch (const std::exception&) {
        return std::nullopt;  // the record's error is raised by the reading that counts
    }
    if (!RowFedTurn(turn)) return std::nullopt;
    const bool enlarge = settings_.EnlargeSmallPhotographs();
    const TRowFedPlan plan{turn, TurnedTarget(width, height, turn, heightLimit, widthLimit, enlarge),
                           TurnedTarget(width, height, turn, displayAhead.height, displayAhead.width, enlarge)};
    if (!PlainTarget(plan.preview) || !PlainTarget(plan.display)) return std::nullopt;
    return plan;
}

TRgbBitmap TGallery::ScaleRowFedPreview(const std::string& source, TJPEGImage& jpeg, double heightLimit,
                                        double widthLimit, const TRowFedPlan& plan) {
    const std::int32_t width = jpeg.Width();
    const std::int32_t height = jpeg.Height();
    const std::vector<std::int32_t> widths{static_cast<std::int32_t>(plan.preview.Width),
                                           static_cast<std::int32_t>(plan.display.Width)};
    std::array<TRgbBitmap, 2> work;
    if (SwapsSides(plan.turn)) {
        TTurnedRowFedResampler fed(width, height, widths, Lanczos3Kernel, kSupport, SidesOf(plan.turn));
        work = FedWork(jpeg, fed);
    } else {
        TRowFedResampler fed(width, height, widths, Lanczos3Kernel, kSupport);
        work = FedWork(jpeg, fed);
    }

    // A fresh photograph's EXIF record is read after the decoding.
    const TOrientationTurn turn = OrientationTurn(source);
    if (turn != plan.turn) {
        // The record changed since it was looked at.
        work = {};
        return ScaleDecodedAgain(jpeg, turn, heightLimit, widthLimit, TOutputKind::Preview);
    }
    if (turn != TOrientationTurn::None) PassTurnPumpPoints(width, height);  // the turn's points, as if made

    TRgbBitmap scaled = TargetBitmap(plan.preview);
    FinishFromWork(work[0], turn, scaled);
    decoded_.compressed = jpeg.TakeCompressedData();
    decoded_.displayWork = std::move(work[1]);
    decoded_.turn = turn;
    decoded_.valid = true;
    return scaled;
}

TRgbBitmap TGallery::ScaleFromKeptWork(const std::string& source, TJPEGImage& jpeg, double heightLimit,
                                       double widthLimit) {
    // Read as for any kept source.
    const TOrientationTurn turn = OrientationTurn(source);
    TRgbBitmap work = std::move(decoded_.displayWork);
    const TOrientationTurn keptTurn = decoded_.turn;
    decoded_.Clear();
    if (turn == keptTurn) {
        // jpeg holds the kept bytes, so its size is the size as decoded.
        const std::int32_t width = jpeg.Width();
        const std::int32_t height = jpeg.Height();
        // The points of a turn of the source as decoded, as for a kept whole source.
        if (turn != TOrientationTurn::None) PassTurnPumpPoints(width, height);
        const TTargetSize size =
            TurnedTarget(width, height, turn, heightLimit, widthLimit, settings_.EnlargeSmallPhotographs());
        const std::int32_t keptWidth = SwapsSides(turn) ? work.Height() : work.Width();
        if (size.Width == keptWidth && PlainTarget(size)) {
            TRgbBitmap scaled = TargetBitmap(size);
            FinishFromWork(work, turn, scaled);
            return scaled;
        }
    }
    // The limits or the turn are not what the preview expected.
    work = TRgbBitmap();
    return ScaleDecodedAgain(jpeg, turn, heightLimit, widthLimit, TOutputKind::Display);
}

TRgbBitmap TGallery::ScaleDecodedAgain(TJPEGImage& jpeg, TOrientationTurn turn, double heightLimit, double widthLimit,
                                       TOutputKind kind) {
    TOrientedSource oriented{TRgbBitmap(), turn};
    jpeg.DecodeTo(oriented.bitmap);
    TurnBitmap(oriented.bitmap, turn);
    return ScaleOriented(std::move(oriented), jpeg, heightLimit, widthLimit, kind);
}

}  // namespace galerie
