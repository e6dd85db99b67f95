// Conversion of one photograph into one output JPEG file.
#include <algorithm>
#include <optional>
#include <string>

#include "gallery/fit_size.h"
#include "gallery/gallery.h"
#include "gallery/photograph_colour.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "resample/resample.h"

namespace galerie {

void TGallery::RefuseToOverwriteSource(const std::string& target) {
    if (host_.IsSourcePhotograph(target)) throw CannotCreateFile(target, kSourcePhotographReason);
}

float VisibilityFactor(int position) { return static_cast<float>(static_cast<long double>(position) * 0.1L); }

TGallery::TOrientedSource TGallery::DecodeAndOrient(const std::string& source, const TJPEGImage& jpeg, bool keptBytes) {
    std::optional<TOrientationTurn> decided;
    if (keptBytes) {
        // The same bytes decode to the same pixels; the stage still reads the EXIF record
        // and RotateByExif and passes its pump and stop points, without copying again.
        decided = OrientationTurn(source);
        if (*decided == decoded_.turn) {
            TOrientedSource kept{std::move(decoded_.bitmap), *decided};
            decoded_.Clear();
            if (kept.turn != TOrientationTurn::None) {
                // The points of a turn of the source as decoded, before the turn.
                const bool swapped = SwapsSides(kept.turn);
                PassTurnPumpPoints(swapped ? kept.bitmap.Height() : kept.bitmap.Width(),
                                   swapped ? kept.bitmap.Width() : kept.bitmap.Height());
            }
            return kept;
        }
    }
    decoded_.Clear();  // free the kept pixels before decoding
    TOrientedSource fresh{TRgbBitmap(), TOrientationTurn::None};
    jpeg.DecodeTo(fresh.bitmap);
    // A fresh photograph's EXIF record is read after the decoding.
    fresh.turn = decided ? *decided : OrientationTurn(source);
    TurnBitmap(fresh.bitmap, fresh.turn);
    return fresh;
}

void TGallery::Resize(const std::string& source, const std::string& target, double heightLimit, double widthLimit,
                      TOutputKind kind) {
    Resize(source, target, heightLimit, widthLimit, kind, std::nullopt);
}

TRgbBitmap TGallery::ScaleWholeSource(const std::string& source, TJPEGImage& jpeg, bool keptBytes, double heightLimit,
                                      double widthLimit, TOutputKind kind) {
    TOrientedSource oriented = DecodeAndOrient(source, jpeg, keptBytes);
    return ScaleOriented(std::move(oriented), jpeg, heightLimit, widthLimit, kind);
}

bool TGallery::KeepsSourceAfter(TOutputKind kind) {
    switch (kind) {
        case TOutputKind::Preview:
        case TOutputKind::Preview2x: return true;
        case TOutputKind::Display: return settings_.HiDpi();  // the twice-sized ones follow
        case TOutputKind::Display2x: return false;
    }
    return false;
}

TRgbBitmap TGallery::ScaleOriented(TOrientedSource oriented, TJPEGImage& jpeg, double heightLimit, double widthLimit,
                                   TOutputKind kind) {
    TRgbBitmap& working = oriented.bitmap;
    const TTargetSize size = OutputTargetSize(kind, working.Width(), working.Height(), heightLimit, widthLimit,
                                              settings_.EnlargeSmallPhotographs());
    // A side below 1 (limits of 0 or below) gives an empty target, which the resampler refuses.
    const std::int64_t width = std::max<std::int64_t>(size.Width, 0);
    const std::int64_t height = std::max<std::int64_t>(size.Height, 0);
    if (width * height > TRgbBitmap::kMaxPixels)
        throw EImageTooLarge("Target image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels)");
    // The resampler writes every pixel of the target.
    TRgbBitmap scaled(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), TPixelInit::Unspecified);
    ResampleBitmap(working, scaled, Lanczos3Kernel, 3.0f);
    if (KeepsSourceAfter(kind)) {
        // Another conversion of the same photograph comes next and can start here.
        decoded_.compressed = jpeg.TakeCompressedData();  // dropped by Assign below anyway
        decoded_.bitmap = std::move(working);
        decoded_.turn = oriented.turn;
        decoded_.valid = true;
    }
    return scaled;  // the full-size pixels go here, not needed any more
}

void TGallery::Resize(const std::string& source, const std::string& target, double heightLimit, double widthLimit,
                      TOutputKind kind, const std::optional<TSizeLimits>& displayAhead) {
    TJPEGImage jpeg;
    const TColourMode colourMode = settings_.ColourMode();
    // The display conversion follows the preview of the same photograph: when the file
    // still holds the bytes the preview was made from, those are taken instead of a copy.
    const bool keptBytes =
        decoded_.valid && decoded_.colourMode == colourMode && FileHoldsBytes(source, decoded_.compressed);
    if (keptBytes)
        jpeg.LoadFromBytes(std::move(decoded_.compressed));
    else
        jpeg.LoadFromFile(source);
    host_.SourceBytesTaken(target, jpeg.CompressedData());
    if (colourMode != TColourMode::Ignore) {
        TPhotographColour colour = PhotographColour(colourMode, ReadIccProfile(jpeg.CompressedData()));
        // Said once per photograph: kept bytes were looked at by the preview.
        if (!colour.warning.empty() && !keptBytes) host_.Warn("Warning: \"" + source + "\": " + colour.warning);
        jpeg.SetRowConversion(std::move(colour.conversion));
        jpeg.SetEmbeddedProfile(std::move(colour.embedded));
    }

    TRgbBitmap scaled;
    std::optional<TRowFedPlan> fed;
    if (kind == TOutputKind::Preview && displayAhead && !keptBytes)
        fed = RowFedPreviewPlan(source, jpeg, heightLimit, widthLimit, *displayAhead);
    if (keptBytes && decoded_.displayWork.Width() > 0)
        scaled = ScaleFromKeptWork(source, jpeg, heightLimit, widthLimit);
    else if (fed)
        scaled = ScaleRowFedPreview(source, jpeg, heightLimit, widthLimit, *fed);
    else
        scaled = ScaleWholeSource(source, jpeg, keptBytes, heightLimit, widthLimit, kind);
    if (decoded_.valid) decoded_.colourMode = colourMode;  // kept by this conversion, in its colours

    Pump();
    CheckStop();

    const bool wantsWatermark = !settings_.WatermarkText().empty() || !settings_.WatermarkPicture().empty();
    // The path's last 10 characters decide, not the kind: any image whose name ends in
    // "nahled.jpg" stays unmarked. In a run the two agree, since a display image's name
    // ends in a digit and ".jpg".
    if (wantsWatermark && !target.ends_with("nahled.jpg")) {
        const int p = settings_.WatermarkVisibility();
        const std::string text = settings_.WatermarkText();
        AddWatermark(scaled, text, VisibilityFactor(p));
    }

    jpeg.Assign(std::move(scaled));
    RefuseToOverwriteSource(target);
    jpeg.SaveToFile(target);
    host_.OutputWritten(target);
}

}  // namespace galerie
