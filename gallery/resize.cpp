// Conversion of one photograph into one output JPEG file.
#include <algorithm>
#include <string>

#include "gallery/fit_size.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/jpeg_image.h"
#include "resample/resample.h"

namespace galerie {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

float VisibilityFactor(int position) {
    return static_cast<float>(static_cast<long double>(position) * 0.1L);
}

void TGallery::Resize(const std::string& source, const std::string& target, double heightLimit,
                      double widthLimit) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(source);
    TRgbBitmap working;
    jpeg.DecodeTo(working);

    CorrectOrientation(source, working);

    const TTargetSize size = FitTargetSize(working.Width(), working.Height(), heightLimit, widthLimit);
    // A side below 1 (limits of 0 or below) gives an empty target, which the resampler refuses.
    const std::int64_t width = std::max<std::int64_t>(size.Width, 0);
    const std::int64_t height = std::max<std::int64_t>(size.Height, 0);
    if (width * height > TRgbBitmap::kMaxPixels)
        throw EImageTooLarge("Target image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels)");
    TRgbBitmap scaled(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    ResampleBitmap(working, scaled, Lanczos3Kernel, 3.0f);
    working = TRgbBitmap();  // the full-size pixels are not needed any more

    Pump();
    CheckStop();

    const bool wantsWatermark = !settings_.WatermarkText().empty() || !settings_.WatermarkPicture().empty();
    if (wantsWatermark && !EndsWith(target, "nahled.jpg")) {
        const int p = settings_.WatermarkVisibility();
        const std::string text = settings_.WatermarkText();
        AddWatermark(scaled, text, VisibilityFactor(p));
    }

    jpeg.Assign(scaled);
    jpeg.SaveToFile(target);
}

}  // namespace galerie
