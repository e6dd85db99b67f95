// Conversion of one photograph into one output JPEG file.
#include <algorithm>
#include <string>

#include "gallery/fit_size.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "platform/replace_file.h"
#include "resample/resample.h"

namespace galerie {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void TGallery::RefuseToOverwriteSource(const std::string& target) {
    if (host_.IsSourcePhotograph(target))
        throw EFCreateError(FormatMessage("Cannot create file \"%s\". %s", {target, kSourcePhotographReason}));
}

float VisibilityFactor(int position) {
    return static_cast<float>(static_cast<long double>(position) * 0.1L);
}

TGallery::TOrientedSource TGallery::DecodeAndOrient(const std::string& source, const TJPEGImage& jpeg,
                                                    bool keptBytes) {
    if (keptBytes) {
        // The same bytes decode to the same pixels; the stage still reads the EXIF record
        // and RotateByExif and passes its pump and stop points, without copying again.
        const TQuarterTurn turn = OrientationTurn(source);
        if (turn == decoded_.turn) {
            TOrientedSource kept{std::move(decoded_.bitmap), turn};
            decoded_.Clear();
            if (turn != TQuarterTurn::None) PassTurnPumpPoints(kept.bitmap.Height(), kept.bitmap.Width());
            return kept;
        }
        decoded_.Clear();  // turned differently: start again from the file
        TOrientedSource fresh{TRgbBitmap(), turn};
        jpeg.DecodeTo(fresh.bitmap);
        TurnBitmap(fresh.bitmap, turn);
        return fresh;
    }
    decoded_.Clear();  // another photograph: free its pixels before decoding this one
    TOrientedSource fresh{TRgbBitmap(), TQuarterTurn::None};
    jpeg.DecodeTo(fresh.bitmap);
    fresh.turn = OrientationTurn(source);
    TurnBitmap(fresh.bitmap, fresh.turn);
    return fresh;
}

void TGallery::Resize(const std::string& source, const std::string& target, double heightLimit,
                      double widthLimit) {
    TJPEGImage jpeg;
    // The display conversion follows the preview of the same photograph: when the file
    // still holds the bytes the preview was made from, those are taken instead of a copy.
    const bool keptBytes = decoded_.valid && FileHoldsBytes(source, decoded_.compressed);
    if (keptBytes)
        jpeg.LoadFromBytes(std::move(decoded_.compressed));
    else
        jpeg.LoadFromFile(source);
    auto [working, turn] = DecodeAndOrient(source, jpeg, keptBytes);

    const TTargetSize size = FitTargetSize(working.Width(), working.Height(), heightLimit, widthLimit);
    // A side below 1 (limits of 0 or below) gives an empty target, which the resampler refuses.
    const std::int64_t width = std::max<std::int64_t>(size.Width, 0);
    const std::int64_t height = std::max<std::int64_t>(size.Height, 0);
    if (width * height > TRgbBitmap::kMaxPixels)
        throw EImageTooLarge("Target image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels)");
    // The resampler writes every pixel of the target.
    TRgbBitmap scaled(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), TPixelInit::Unspecified);
    ResampleBitmap(working, scaled, Lanczos3Kernel, 3.0f);
    if (EndsWith(target, "_nahled.jpg")) {
        // The display conversion of the same photograph comes next and can start here.
        decoded_.compressed = jpeg.TakeCompressedData();  // dropped by Assign below anyway
        decoded_.bitmap = std::move(working);
        decoded_.turn = turn;
        decoded_.valid = true;
    }
    working = TRgbBitmap();  // the full-size pixels are not needed any more

    Pump();
    CheckStop();

    const bool wantsWatermark = !settings_.WatermarkText().empty() || !settings_.WatermarkPicture().empty();
    if (wantsWatermark && !EndsWith(target, "nahled.jpg")) {
        const int p = settings_.WatermarkVisibility();
        const std::string text = settings_.WatermarkText();
        AddWatermark(scaled, text, VisibilityFactor(p));
    }

    jpeg.Assign(std::move(scaled));
    RefuseToOverwriteSource(target);
    const std::vector<std::uint8_t> bytes = jpeg.Encode();
    // Written beside the target and renamed onto it: a failed write leaves the old file.
    TReplaceFile file(target);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

}  // namespace galerie
