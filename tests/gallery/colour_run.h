// A whole run of the engine over one photograph under a colour mode, and what the tests
// read back from its outputs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/colour_profiles.h"
#include "common/temp_dir.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/files.h"
#include "resample/resample.h"

namespace galerie::test {

struct Outputs {
    std::vector<std::uint8_t> preview, display;
};

class ColourModeRun : public ::testing::Test {
protected:
    // One run over the photograph into a folder of its own, the whole-source way or the
    // command line's row-fed way.
    Outputs Run(const std::vector<std::uint8_t>& photo, TColourMode mode, bool rowFed = false) {
        const std::string folder = dir_.File("run" + std::to_string(++runs_)) + "/";
        ForceDirectories(folder);
        WriteWholeFile(folder + "photo.jpg", photo);
        const TResampleThreadsScope threads(rowFed ? 1 : 0);
        FakeSettings settings;
        settings.outputFolder = folder;
        settings.colourMode = mode;
        settings.fixedDuringRun = rowFed;
        host_ = FakeHost();
        host_.sources = {folder + "photo.jpg"};
        TGallery gallery(settings, host_);
        gallery.GenerateOrStop();
        return {ReadWholeFile(folder + "obr/001_nahled.jpg"), ReadWholeFile(folder + "obr/001.jpg")};
    }

    FakeHost host_;

private:
    TempDir dir_;
    int runs_ = 0;
};

inline TRgbBitmap Decoded(const std::vector<std::uint8_t>& bytes) {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(bytes);
    TRgbBitmap bitmap;
    jpeg.DecodeTo(bitmap);
    return bitmap;
}

// The mean colour of band i's middle half (both ways), as R, G, B: JPEG's small errors of
// one block average out.
inline std::array<std::uint8_t, 3> BandCentre(const TRgbBitmap& bitmap, int band) {
    const int count = static_cast<int>(std::size(kBands));
    const int left = (4 * band + 1) * bitmap.Width() / (4 * count),
              right = (4 * band + 3) * bitmap.Width() / (4 * count);
    const int top = bitmap.Height() / 4, bottom = 3 * bitmap.Height() / 4;
    std::array<double, 3> sum{};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c) sum[c] += bitmap.ScanLine(y)[x * 3 + 2 - c];
    const double n = static_cast<double>(right - left) * (bottom - top);
    return {static_cast<std::uint8_t>(sum[0] / n + 0.5), static_cast<std::uint8_t>(sum[1] / n + 0.5),
            static_cast<std::uint8_t>(sum[2] / n + 0.5)};
}

}  // namespace galerie::test
