// The colour modes on whole runs: srgb converts a tagged photograph's colours and leaves an
// untagged or sRGB-tagged one byte for byte as ignore does, keep embeds the profile
// unchanged, and a damaged profile is left out with a warning, never an error.
#include <gtest/gtest.h>

extern "C" {
#include <jpeglib.h>
}

#include <csetjmp>
#include <string>
#include <utility>
#include <vector>

#include "common/colour_profiles.h"
#include "gallery/colour_run.h"
#include "platform/files.h"

namespace galerie {
namespace {

using test::BandCentre;
using test::ColourModeRun;
using test::Decoded;
using test::Outputs;

using test::LcmsSrgb;

struct WideGamutCase {
    const char* name;
    test::Profile (*make)();
};

class WideGamut : public ColourModeRun, public ::testing::WithParamInterface<WideGamutCase> {};

// Each band of the srgb output shows the colour that the band's numbers mean under the
// photograph's profile: in-gamut bands within a CIEDE2000 of 1.5 on the display image
// and 2.0 on the preview, out-of-gamut ones within 1.0 of Little CMS's own result.
TEST_P(WideGamut, SrgbOutputsShowTheProfilesColours) {
    const test::Profile profile = GetParam().make();
    const test::Profile srgb = test::SrgbProfile();
    const std::vector<std::uint8_t> photo = test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(profile.get()));
    const Outputs converted = Run(photo, TColourMode::Srgb);
    EXPECT_TRUE(host_.warnings.empty());
    const std::pair<const char*, double> images[] = {{"preview", 2.0}, {"display", 1.5}};
    for (const auto& [image, limit] : images) {
        const bool preview = std::string(image) == "preview";
        const TRgbBitmap after = Decoded(preview ? converted.preview : converted.display);
        for (int i = 0; i < static_cast<int>(std::size(test::kBands)); ++i) {
            const test::Band& band = test::kBands[i];
            SCOPED_TRACE(std::string(image) + " " + band.name);
            const std::array<std::uint8_t, 3> meant{band.r, band.g, band.b};
            const auto shown = BandCentre(after, i);
            const cmsCIELab shownLab = test::LabOf(srgb.get(), shown.data());
            if (band.inSrgbGamut) {
                const cmsCIELab meantLab = test::LabOf(profile.get(), meant.data());
                EXPECT_LE(cmsCIE2000DeltaE(&meantLab, &shownLab, 1, 1, 1), limit);
            } else {
                const auto lcms = LcmsSrgb(profile.get(), meant);
                const cmsCIELab lcmsLab = test::LabOf(srgb.get(), lcms.data());
                EXPECT_LE(cmsCIE2000DeltaE(&lcmsLab, &shownLab, 1, 1, 1), 1.0);
            }
            // Converting made a difference at all: these profiles are no sRGB.
            const cmsCIELab unconvertedLab = test::LabOf(srgb.get(), meant.data());
            if (std::string(band.name) != "grey") {
                EXPECT_GT(cmsCIE2000DeltaE(&unconvertedLab, &shownLab, 1, 1, 1), 1.0);
            }
        }
    }
}

// The command line's row-fed way converts the rows as they are decoded: the same files.
TEST_P(WideGamut, RowFedRunGivesTheWholeSourceBytes) {
    const test::Profile profile = GetParam().make();
    const std::vector<std::uint8_t> photo = test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(profile.get()));
    const Outputs whole = Run(photo, TColourMode::Srgb);
    const Outputs fed = Run(photo, TColourMode::Srgb, true);
    EXPECT_EQ(whole.preview, fed.preview);
    EXPECT_EQ(whole.display, fed.display);
    EXPECT_NE(whole.display, Run(photo, TColourMode::Ignore).display);
}

INSTANTIATE_TEST_SUITE_P(Profiles, WideGamut,
                         ::testing::Values(WideGamutCase{"AdobeRgb", test::AdobeRgbLikeProfile},
                                           WideGamutCase{"DisplayP3", test::DisplayP3LikeProfile}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a profile, or with sRGB's, srgb changes no byte, either way of converting.
TEST_F(ColourModeRun, UntaggedAndSrgbTaggedPhotographsGiveTheIgnoreBytes) {
    const test::Profile srgb = test::SrgbProfile();
    const std::pair<const char*, std::vector<std::uint8_t>> photos[] = {
        {"untagged", test::TaggedJpeg(test::BandBitmap(), {})},
        {"sRGB", test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(srgb.get()))},
    };
    for (const auto& [name, photo] : photos) {
        for (const bool rowFed : {false, true}) {
            SCOPED_TRACE(std::string(name) + (rowFed ? " row-fed" : " whole source"));
            const Outputs ignored = Run(photo, TColourMode::Ignore, rowFed);
            const Outputs converted = Run(photo, TColourMode::Srgb, rowFed);
            EXPECT_EQ(ignored.preview, converted.preview);
            EXPECT_EQ(ignored.display, converted.display);
            EXPECT_TRUE(host_.warnings.empty());
        }
    }
}

// The profile as libjpeg reads it back from an output; empty when there is none.
std::vector<std::uint8_t> EmbeddedProfile(const std::vector<std::uint8_t>& bytes) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    JOCTET* data = nullptr;
    unsigned int length = 0;
    std::vector<std::uint8_t> profile;
    if (jpeg_read_icc_profile(&cinfo, &data, &length)) profile.assign(data, data + length);
    std::free(data);
    jpeg_destroy_decompress(&cinfo);
    return profile;
}

// keep: the numbers as ignore leaves them, and the source's profile byte for byte in both
// outputs, a profile longer than one segment included.
TEST_F(ColourModeRun, KeepEmbedsTheSourceProfileInBothOutputs) {
    const test::Profile adobe = test::AdobeRgbLikeProfile();
    std::vector<std::uint8_t> profile = test::ProfileBytes(adobe.get());
    std::vector<std::uint8_t> large = profile;
    large.resize(150'000, 0x5A);  // lcms reads it by its header's size; the rest rides along
    for (const auto& bytes : {profile, large}) {
        SCOPED_TRACE(bytes.size());
        const std::vector<std::uint8_t> photo = test::TaggedJpeg(test::BandBitmap(), bytes);
        const Outputs ignored = Run(photo, TColourMode::Ignore);
        const Outputs kept = Run(photo, TColourMode::Keep);
        EXPECT_TRUE(EmbeddedProfile(ignored.display).empty());
        EXPECT_EQ(EmbeddedProfile(kept.preview), bytes);
        EXPECT_EQ(EmbeddedProfile(kept.display), bytes);
        EXPECT_EQ(Decoded(kept.preview).Data()[0], Decoded(ignored.preview).Data()[0]);
        const TRgbBitmap a = Decoded(kept.display), b = Decoded(ignored.display);
        EXPECT_TRUE(std::equal(a.Data(), a.Data() + a.Stride() * a.Height(), b.Data()));
    }
}

// A damaged set of segments: the photograph is converted as untagged, with one warning that
// names it.
TEST_F(ColourModeRun, DamagedProfileIsLeftOutWithAWarning) {
    const test::Profile adobe = test::AdobeRgbLikeProfile();
    std::vector<std::uint8_t> photo = test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(adobe.get()));
    const std::string marker("ICC_PROFILE");
    const auto at = std::search(photo.begin(), photo.end(), marker.begin(), marker.end());
    ASSERT_NE(at, photo.end());
    at[13] = 2;  // the set now counts two segments, of which one is there
    const Outputs untagged = Run(test::TaggedJpeg(test::BandBitmap(), {}), TColourMode::Ignore);
    for (const TColourMode mode : {TColourMode::Srgb, TColourMode::Keep}) {
        const Outputs outputs = Run(photo, mode);
        EXPECT_EQ(outputs.display, untagged.display);
        EXPECT_EQ(outputs.preview, untagged.preview);
        ASSERT_EQ(host_.warnings.size(), 1u);
        EXPECT_NE(host_.warnings[0].find(host_.sources[0]), std::string::npos) << host_.warnings[0];
        EXPECT_NE(host_.warnings[0].find("missing"), std::string::npos) << host_.warnings[0];
    }
}

}  // namespace
}  // namespace galerie
