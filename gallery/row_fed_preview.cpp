// A photograph's two images from one decode that never fills a whole bitmap: the preview
// conversion feeds the decoded rows to the resampler for the preview's width and the
// display image's width at once, makes the preview, and keeps the display width's
// horizontal pass for the display conversion that follows. Used when the settings cannot
// change during the run, so that the display limits read ahead are the ones the display
// conversion reads again; the display conversion still checks that they are.
#include <algorithm>
#include <optional>
#include <string>

#include "gallery/fit_size.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/jpeg_image.h"
#include "resample/resample.h"
#include "resample/row_fed_resampler.h"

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
    // The vertical pass writes every pixel.
    return TRgbBitmap(static_cast<std::int32_t>(size.Width), static_cast<std::int32_t>(size.Height),
                      TPixelInit::Unspecified);
}

}  // namespace

bool TGallery::RowFedPreviewFits(const std::string& source, const TJPEGImage& jpeg, double heightLimit,
                                 double widthLimit, const TSizeLimits& displayAhead) {
    // The resampler spreads a whole source's horizontal pass over threads; fed rows, it
    // runs on the decoder's thread. With cores to spare the whole source is faster.
    if (ResampleThreads() != 1) return false;
    const std::int32_t width = jpeg.Width();
    const std::int32_t height = jpeg.Height();
    if (width < 2 || height < 2) return false;
    const bool enlarge = settings_.EnlargeSmallPhotographs();
    if (!PlainTarget(FitTargetSize(width, height, heightLimit, widthLimit, enlarge)) ||
        !PlainTarget(FitTargetSize(width, height, displayAhead.height, displayAhead.width, enlarge)))
        return false;
    // Rows can only be fed as decoded, unturned: a photograph that is to be turned is
    // decoded whole. The decision proper is read again after the decoding, as always.
    try {
        return OrientationTurn(source) == TOrientationTurn::None;
    } catch (const std::exception&) {
        return false;  // the record's error is raised by the reading that counts
    }
}

TRgbBitmap TGallery::ScaleRowFedPreview(const std::string& source, TJPEGImage& jpeg, double heightLimit,
                                        double widthLimit, const TSizeLimits& displayAhead) {
    const std::int32_t width = jpeg.Width();
    const std::int32_t height = jpeg.Height();
    const bool enlarge = settings_.EnlargeSmallPhotographs();
    const TTargetSize previewSize = FitTargetSize(width, height, heightLimit, widthLimit, enlarge);
    const TTargetSize displaySize = FitTargetSize(width, height, displayAhead.height, displayAhead.width, enlarge);

    std::optional<TRowFedResampler> fed;
    fed.emplace(width, height,
                std::vector<std::int32_t>{static_cast<std::int32_t>(previewSize.Width),
                                          static_cast<std::int32_t>(displaySize.Width)},
                Lanczos3Kernel, kSupport);
    jpeg.DecodeRows(fed->RowBuffers(), TRowFedResampler::kRowsAtOnce, [&fed](int count) { fed->AddRows(count); });

    // A fresh photograph's EXIF record is read after the decoding.
    const TOrientationTurn turn = OrientationTurn(source);
    if (turn != TOrientationTurn::None) {
        // The record changed since it was looked at: the photograph is decoded whole.
        fed.reset();
        TOrientedSource oriented{TRgbBitmap(), turn};
        jpeg.DecodeTo(oriented.bitmap);
        TurnBitmap(oriented.bitmap, turn);
        return ScaleOriented(std::move(oriented), jpeg, heightLimit, widthLimit, TOutputKind::Preview);
    }

    TRgbBitmap scaled = TargetBitmap(previewSize);
    ResampleVertically(fed->TakeWork(0), scaled, Lanczos3Kernel, kSupport);
    decoded_.compressed = jpeg.TakeCompressedData();
    decoded_.displayWork = fed->TakeWork(1);
    decoded_.sourceWidth = width;
    decoded_.sourceHeight = height;
    decoded_.turn = TOrientationTurn::None;
    decoded_.valid = true;
    return scaled;
}

TRgbBitmap TGallery::ScaleFromKeptWork(const std::string& source, TJPEGImage& jpeg, double heightLimit,
                                       double widthLimit) {
    // Read as for any kept source.
    const TOrientationTurn turn = OrientationTurn(source);
    TRgbBitmap work = std::move(decoded_.displayWork);
    const std::int32_t width = decoded_.sourceWidth;
    const std::int32_t height = decoded_.sourceHeight;
    decoded_.Clear();
    if (turn == TOrientationTurn::None) {
        const TTargetSize size =
            FitTargetSize(width, height, heightLimit, widthLimit, settings_.EnlargeSmallPhotographs());
        if (size.Width == work.Width() && PlainTarget(size)) {
            TRgbBitmap scaled = TargetBitmap(size);
            ResampleVertically(work, scaled, Lanczos3Kernel, kSupport);
            return scaled;
        }
    }
    // The limits or the turn are not what the preview expected: the source is decoded
    // again from the same bytes, as a kept source whose turn differs is.
    work = TRgbBitmap();
    TOrientedSource oriented{TRgbBitmap(), turn};
    jpeg.DecodeTo(oriented.bitmap);
    TurnBitmap(oriented.bitmap, turn);
    return ScaleOriented(std::move(oriented), jpeg, heightLimit, widthLimit, TOutputKind::Display);
}

}  // namespace galerie
