// CMYK and YCCK photographs under the colour modes: srgb decodes their inks (Adobe's
// inverted ones as the marker says) and converts them through the photograph's own CMYK
// profile, or without one through the CMYK profile the system ships; ignore and keep refuse
// them as before. A greyscale photograph converts through its grey profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/colour_profiles.h"
#include "common/colour_space_jpeg.h"
#include "common/temp_dir.h"
#include "gallery/colour_run.h"
#include "gallery/photograph_colour.h"
#include "platform/default_cmyk_profile.h"
#include "platform/errors.h"

namespace galerie {
namespace {

using test::BandCentre;
using test::ColourModeRun;
using test::Decoded;
using test::Outputs;

// The band picture's colours as inks: each band's complement, with half of the grey they
// share taken over by black, as a press's separation does.
std::array<std::uint8_t, 4> BandInks(const test::Band& band) {
    const int c = 255 - band.r, m = 255 - band.g, y = 255 - band.b;
    const int k = std::min({c, m, y}) / 2;
    return {static_cast<std::uint8_t>(c - k), static_cast<std::uint8_t>(m - k), static_cast<std::uint8_t>(y - k),
            static_cast<std::uint8_t>(k)};
}

std::vector<std::uint8_t> BandInkSamples() {
    const int count = static_cast<int>(std::size(test::kBands));
    std::vector<std::uint8_t> samples;
    samples.reserve(static_cast<std::size_t>(test::kBandWidth) * count * test::kBandHeight * 4);
    for (int y = 0; y < test::kBandHeight; ++y)
        for (int x = 0; x < test::kBandWidth * count; ++x) {
            const auto inks = BandInks(test::kBands[x / test::kBandWidth]);
            samples.insert(samples.end(), inks.begin(), inks.end());
        }
    return samples;
}

std::vector<std::uint8_t> CmykBandJpeg(J_COLOR_SPACE stored, bool adobeMarker, std::vector<std::uint8_t> profile) {
    test::SamplesJpeg s;
    s.width = test::kBandWidth * static_cast<int>(std::size(test::kBands));
    s.height = test::kBandHeight;
    s.samples = JCS_CMYK;
    s.stored = stored;
    s.adobeMarker = adobeMarker;
    s.bytes = BandInkSamples();
    s.profile = std::move(profile);
    return test::EncodeSamples(s);
}

test::Profile SystemCmykProfile() {
    const std::vector<std::uint8_t> bytes = DefaultCmykProfile();
    return test::Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

struct CmykCase {
    const char* name;
    J_COLOR_SPACE stored;
    bool adobeMarker;  // and so inverted inks
    bool ownProfile;   // the plain-inks profile embedded; else none, and the system's serves
};

void PrintTo(const CmykCase& c, std::ostream* os) { *os << c.name; }

class CmykPhotograph : public ColourModeRun, public ::testing::WithParamInterface<CmykCase> {
protected:
    std::vector<std::uint8_t> Photo() const {
        const CmykCase& c = GetParam();
        const test::Profile plain = test::PlainInksCmykProfile();
        return CmykBandJpeg(c.stored, c.adobeMarker,
                            c.ownProfile ? test::ProfileBytes(plain.get()) : std::vector<std::uint8_t>{});
    }
};

// Each band of both outputs shows what its inks mean under the profile that applies: within
// a CIEDE2000 of 1.5 on the display image and 2.0 on the preview where sRGB can show it,
// within 1.0 of Little CMS's own result where it cannot.
TEST_P(CmykPhotograph, SrgbOutputsShowTheInksColours) {
    const test::Profile profile = GetParam().ownProfile ? test::PlainInksCmykProfile() : SystemCmykProfile();
    ASSERT_NE(profile, nullptr);
    const test::Profile srgb = test::SrgbProfile();
    const Outputs converted = Run(Photo(), TColourMode::Srgb);
    EXPECT_TRUE(host_.warnings.empty());
    const std::pair<const char*, double> images[] = {{"preview", 2.0}, {"display", 1.5}};
    for (const auto& [image, limit] : images) {
        const TRgbBitmap after = Decoded(std::string(image) == "preview" ? converted.preview : converted.display);
        for (int i = 0; i < static_cast<int>(std::size(test::kBands)); ++i) {
            SCOPED_TRACE(std::string(image) + " " + test::kBands[i].name);
            const auto inks = BandInks(test::kBands[i]);
            const auto shown = BandCentre(after, i);
            const cmsCIELab shownLab = test::LabOf(srgb.get(), shown.data());
            const cmsCIELab meantLab = test::LabOfSample(profile.get(), TYPE_CMYK_8, inks.data());
            const auto lcms = test::LcmsSrgbOfSample(profile.get(), TYPE_CMYK_8, inks.data());
            const cmsCIELab lcmsLab = test::LabOf(srgb.get(), lcms.data());
            if (cmsCIE2000DeltaE(&meantLab, &lcmsLab, 1, 1, 1) <= 1.0) {
                EXPECT_LE(cmsCIE2000DeltaE(&meantLab, &shownLab, 1, 1, 1), limit);
            } else {
                EXPECT_LE(cmsCIE2000DeltaE(&lcmsLab, &shownLab, 1, 1, 1), 1.0);
            }
        }
    }
}

// The command line's row-fed way decodes the inks a row at a time: the same files.
TEST_P(CmykPhotograph, RowFedRunGivesTheWholeSourceBytes) {
    const std::vector<std::uint8_t> photo = Photo();
    const Outputs whole = Run(photo, TColourMode::Srgb);
    const Outputs fed = Run(photo, TColourMode::Srgb, true);
    EXPECT_EQ(whole.preview, fed.preview);
    EXPECT_EQ(whole.display, fed.display);
}

// ignore and keep take no CMYK photograph, with the decoder's message as before.
TEST_P(CmykPhotograph, IgnoreAndKeepRefuseItAsBefore) {
    const std::vector<std::uint8_t> photo = Photo();
    for (const TColourMode mode : {TColourMode::Ignore, TColourMode::Keep}) {
        SCOPED_TRACE(static_cast<int>(mode));
        try {
            Run(photo, mode);
            ADD_FAILURE() << "a CMYK photograph converted";
        } catch (const EJPEGError& e) {
            EXPECT_STREQ(e.what(), "JPEG error #27");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CmykPhotograph,
                         ::testing::Values(CmykCase{"CmykAdobeInvertedOwnProfile", JCS_CMYK, true, true},
                                           CmykCase{"CmykPlainOwnProfile", JCS_CMYK, false, true},
                                           CmykCase{"CmykAdobeInvertedNoProfile", JCS_CMYK, true, false},
                                           CmykCase{"CmykPlainNoProfile", JCS_CMYK, false, false},
                                           CmykCase{"YcckOwnProfile", JCS_YCCK, true, true},
                                           CmykCase{"YcckNoProfile", JCS_YCCK, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A profile the photograph carries that is no CMYK profile, or a damaged one, is left out
// with a warning, and the system's CMYK profile serves instead: the files of an untagged
// photograph.
TEST_F(ColourModeRun, CmykPhotographWithAnUnusableProfileTakesTheSystemsProfile) {
    const test::Profile adobe = test::AdobeRgbLikeProfile();
    std::vector<std::uint8_t> damaged = CmykBandJpeg(JCS_CMYK, true, test::ProfileBytes(adobe.get()));
    const Outputs untagged = Run(CmykBandJpeg(JCS_CMYK, true, {}), TColourMode::Srgb);
    const Outputs rgbProfile = Run(damaged, TColourMode::Srgb);
    EXPECT_EQ(rgbProfile.display, untagged.display);
    ASSERT_EQ(host_.warnings.size(), 1u);
    EXPECT_NE(host_.warnings[0].find("not a CMYK profile"), std::string::npos) << host_.warnings[0];

    const std::string marker("ICC_PROFILE");
    const auto at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
    ASSERT_NE(at, damaged.end());
    at[13] = 2;  // the set now counts two segments, of which one is there
    const Outputs cut = Run(damaged, TColourMode::Srgb);
    EXPECT_EQ(cut.display, untagged.display);
    EXPECT_EQ(cut.preview, untagged.preview);
    ASSERT_EQ(host_.warnings.size(), 1u);
    EXPECT_NE(host_.warnings[0].find("damaged"), std::string::npos) << host_.warnings[0];
}

// A greyscale photograph: through its grey profile under srgb, its grey stays grey and
// shows the profile's tones; without a profile, the bytes of ignore.
TEST_F(ColourModeRun, GreyscalePhotographConvertsThroughItsGreyProfile) {
    constexpr int kSteps = 6, kWidth = kSteps * 40, kHeight = 60;
    constexpr std::uint8_t kGreys[kSteps] = {30, 70, 110, 150, 190, 230};
    test::SamplesJpeg s;
    s.width = kWidth;
    s.height = kHeight;
    s.samples = s.stored = JCS_GRAYSCALE;
    s.adobeMarker = false;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) s.bytes.push_back(kGreys[x / 40]);
    const std::vector<std::uint8_t> untagged = test::EncodeSamples(s);
    const test::Profile grey = test::Grey22Profile();
    s.profile = test::ProfileBytes(grey.get());
    const std::vector<std::uint8_t> tagged = test::EncodeSamples(s);

    const Outputs ignored = Run(untagged, TColourMode::Ignore);
    const Outputs plain = Run(untagged, TColourMode::Srgb);
    EXPECT_EQ(plain.preview, ignored.preview);
    EXPECT_EQ(plain.display, ignored.display);

    const test::Profile srgb = test::SrgbProfile();
    const Outputs converted = Run(tagged, TColourMode::Srgb);
    EXPECT_TRUE(host_.warnings.empty());
    // Gamma 2.2 is near sRGB's curve, yet not the same: the conversion changes bytes.
    EXPECT_NE(converted.display, Run(tagged, TColourMode::Ignore).display);
    const TRgbBitmap after = Decoded(converted.display);
    for (int i = 0; i < kSteps; ++i) {
        SCOPED_TRACE(static_cast<int>(kGreys[i]));
        const auto shown = BandCentre(after, i);
        EXPECT_EQ(shown[0], shown[1]);
        EXPECT_EQ(shown[1], shown[2]);
        const cmsCIELab meant = test::LabOfSample(grey.get(), TYPE_GRAY_8, &kGreys[i]);
        const cmsCIELab shownLab = test::LabOf(srgb.get(), shown.data());
        EXPECT_LE(cmsCIE2000DeltaE(&meant, &shownLab, 1, 1, 1), 1.5);
    }
}

// What each mode decides for a CMYK photograph, by its frame's four components: only srgb
// converts it, with or without a profile, and its recipe says so before any profile is read.
TEST(CmykPhotographColour, OnlySrgbConvertsAndItsRecipeSaysSo) {
    TIccProfileRead untagged;
    untagged.components = 4;
    EXPECT_EQ(PhotographColour(TColourMode::Ignore, untagged).conversion, nullptr);
    EXPECT_EQ(PhotographColour(TColourMode::Keep, untagged).conversion, nullptr);
    const TPhotographColour converted = PhotographColour(TColourMode::Srgb, untagged);
    ASSERT_NE(converted.conversion, nullptr);
    EXPECT_EQ(converted.conversion->Input(), TDecodedColours::Cmyk);
    EXPECT_EQ(converted.warning, "");
    EXPECT_EQ(ColourRecipe(TColourMode::Srgb, untagged), "srgb");
    EXPECT_EQ(ColourRecipe(TColourMode::Ignore, untagged), "");
    EXPECT_EQ(ColourRecipe(TColourMode::Keep, untagged), "");
}

// A CMYK photograph without a profile while the system's CMYK profile is missing: an error
// that names the file and its package, never a conversion through something else.
TEST(CmykPhotographColour, MissingSystemProfileIsAnErrorNamingThePackage) {
    test::TempDir dir;
    TIccProfileRead untagged;
    untagged.components = 4;
    try {
        PhotographColour(TColourMode::Srgb, untagged, dir.File("gone.icc"));
        ADD_FAILURE() << "converted without a CMYK profile";
    } catch (const EFOpenError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(dir.File("gone.icc")), std::string::npos) << message;
        EXPECT_NE(message.find("libgs-common"), std::string::npos) << message;
    }
    // A photograph with a CMYK profile of its own needs no file.
    const test::Profile plain = test::PlainInksCmykProfile();
    TIccProfileRead tagged = untagged;
    tagged.state = TIccProfileState::Present;
    tagged.bytes = test::ProfileBytes(plain.get());
    EXPECT_NE(PhotographColour(TColourMode::Srgb, tagged, dir.File("gone.icc")).conversion, nullptr);
}

}  // namespace
}  // namespace galerie
