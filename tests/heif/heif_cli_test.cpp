// HEIF photographs through galerie-cli: the outputs of a HEIC and an AVIF against their
// JPEG's, a file turned by its own boxes and by EXIF at once, date captions, names that
// lie about the contents, damaged files alone and among good ones, the colour conversion
// and the update (of colours described by nclx too).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "common/colour_profiles.h"
#include "common/temp_dir.h"
#include "gallery/exif_jpeg_fixture.h"
#include "heif/heif_fixtures.h"
#include "platform/files.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;
using test::TBytes;

// The outputs are the twins' decodes (within 12 levels of the JPEG's, see
// heif_decode_test.cpp) scaled by the same resampler and encoded at quality 90, whose
// own rounding adds a few levels where the inputs differ: 16.
constexpr int kOutputBound = 16;

// Small limits keep the runs quick: a 160 x 107 display image and a 60 x 40 preview.
const std::vector<std::string> kSmall = {"--width",         "160", "--height",         "160",
                                         "--preview-width", "60",  "--preview-height", "60"};

class HeifCli : public test::HeifTwinsTest {
protected:
    // galerie-cli with the small limits, the options and the photographs, into out/.
    test::TCliResult Run(std::vector<std::string> options, const std::vector<std::string>& photographs) {
        std::vector<std::string> args = kSmall;
        args.insert(args.end(), {"-o", out});
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), photographs.begin(), photographs.end());
        return test::RunCli(args, run);
    }
    std::string Output(const std::string& name) const { return out + "obr/" + name; }

    test::TempDir run;
    std::string out = run.Slash() + "out/";
};

// Both images of entry `index` (from 1) of a run, against those of entry 1.
void ExpectOutputsClose(const std::string& outputs, int index, int bound) {
    for (const char* suffix : {"_nahled.jpg", ".jpg"}) {
        const std::string name = "00" + std::to_string(index) + suffix;
        SCOPED_TRACE(name);
        const int difference =
            test::LargestDifference(test::DecodeFile(outputs + name), test::DecodeFile(outputs + "001" + suffix));
        EXPECT_GE(difference, 0) << "the sizes differ";
        EXPECT_LE(difference, bound);
    }
}

TEST_F(HeifCli, HeicAndAvifGiveTheJpegsOutputs) {
    const test::TCliResult r = Run({}, {Path("plain.jpg"), Path("plain.heic"), Path("plain.avif")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectOutputsClose(out + "obr/", 2, kOutputBound);
    ExpectOutputsClose(out + "obr/", 3, kOutputBound);
    EXPECT_EQ(test::DecodeFile(Output("002.jpg")).Width(), 160);
}

// irot and EXIF orientation 6 together: the file's turn is applied, the record's is not,
// whatever --orientation says; the JPEG twin is turned by its record.
TEST_F(HeifCli, AFileTurnedByItsBoxesAndByExifComesOutUprightOnce) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--orientation", "all"}, {"--orientation", "none"}}) {
        SCOPED_TRACE(options.empty() ? "default" : options[1]);
        const test::TCliResult r = Run(options, {Path("plain.jpg"), Path("turned.heic")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ExpectOutputsClose(out + "obr/", 2, kOutputBound);
    }
    const test::TCliResult r = Run({}, {Path("plain.jpg"), Path("sideways.jpg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectOutputsClose(out + "obr/", 2, kOutputBound);
}

TEST_F(HeifCli, DateCaptionsAreTheJpegTwinsOnes) {
    for (const char* stem : {"dated", "plain"}) {
        SCOPED_TRACE(stem);
        std::vector<std::string> pages;
        for (const char* suffix : {".jpg", ".heic"}) {
            const test::TCliResult r = Run({"--dates"}, {Path(std::string(stem) + suffix)});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            pages.push_back(test::SlurpText(out + "index.htm"));
        }
        EXPECT_EQ(pages[1], pages[0]);
        EXPECT_EQ(pages[1].find("01.06.2024") != std::string::npos, std::string(stem) == "dated");
    }
}

// A HEIC named .jpg and a JPEG named .heic are each taken for what they are.
TEST_F(HeifCli, ContentsDecideNotTheName) {
    fs::copy_file(Path("plain.heic"), run.File("heic-inside.jpg"));
    fs::copy_file(Path("plain.jpg"), run.File("jpeg-inside.heic"));
    const test::TCliResult r =
        Run({}, {Path("plain.heic"), run.File("heic-inside.jpg"), Path("plain.jpg"), run.File("jpeg-inside.heic")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* suffix : {"_nahled.jpg", ".jpg"}) {
        EXPECT_EQ(ReadWholeFile(Output(std::string("002") + suffix)),
                  ReadWholeFile(Output(std::string("001") + suffix)));
        EXPECT_EQ(ReadWholeFile(Output(std::string("004") + suffix)),
                  ReadWholeFile(Output(std::string("003") + suffix)));
    }
}

TEST_F(HeifCli, DamagedFilesEndTheRunWithACzechReasonAndNoOutput) {
    const TBytes heic = ReadWholeFile(Path("plain.heic"));
    struct TCase {
        std::string name;
        TBytes bytes;
        std::string message;  // the message and its reason, as the command line gives them
    };
    const std::vector<TCase> cases = {
        {"header cut", test::Truncated(heic, 20),
         "HEIF error #2.102. (poškozená data HEIF: chybná hlavička souboru (soubor je nejspíš useknutý))"},
        {"description cut", test::Truncated(heic, 120),
         "HEIF error #2.104. (poškozená data HEIF: chybí popis obrázku (soubor je nejspíš useknutý))"},
        {"image data cut", test::Truncated(heic, heic.size() - 10),
         "HEIF error #2.100. (poškozená data HEIF: soubor je useknutý)"},
        {"foreign brands", test::WithForeignBrands(heic), "JPEG error #53. (nejde o soubor JPEG)"},
        {"beyond libheif's limits", test::WithDeclaredSize(heic, 60000, 60000),
         "HEIF error #6.1000. (obrázek je příliš velký)"},
        {"beyond the pixel limit", test::WithDeclaredSize(heic, 30000, 30000),
         "Image too large (30000 x 30000 pixels) (fotografie má víc pixelů, než program zpracuje)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = run.File("damaged.heic");
        WriteWholeFile(damaged, c.bytes);
        const test::TCliResult r = Run({}, {damaged});
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(damaged), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Output("001_nahled.jpg")));
        EXPECT_FALSE(fs::exists(Output("001.jpg")));
    }
}

TEST_F(HeifCli, KeepGoingLeavesOutTheDamagedHeicAlone) {
    const std::string damaged = run.File("damaged.heic");
    const TBytes heic = ReadWholeFile(Path("plain.heic"));
    WriteWholeFile(damaged, test::Truncated(heic, heic.size() / 2));
    const test::TCliResult r = Run({"-k"}, {Path("plain.jpg"), Path("plain.heic"), damaged, Path("plain.avif")});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("Fotografie 3 (" + damaged + "): HEIF error #2.100. (poškozená data HEIF"), std::string::npos)
        << r.err;
    for (const char* kept : {"001", "002", "004"}) {
        EXPECT_TRUE(fs::exists(Output(std::string(kept) + ".jpg"))) << kept;
        EXPECT_TRUE(fs::exists(Output(std::string(kept) + "_nahled.jpg"))) << kept;
    }
    EXPECT_FALSE(fs::exists(Output("003.jpg")));
    EXPECT_FALSE(fs::exists(Output("003_nahled.jpg")));
    const std::string page = test::SlurpText(out + "index.htm");
    std::size_t cells = 0;
    for (std::size_t at = page.find("_nahled.jpg"); at != std::string::npos; at = page.find("_nahled.jpg", at + 1))
        ++cells;
    EXPECT_EQ(cells, 3u);
    EXPECT_EQ(page.find("003_nahled.jpg"), std::string::npos);
}

// The largest difference of a channel at the centres of the band picture's bands: their
// edges are sharp, which chroma at half resolution blurs in the HEIC but not in the JPEG.
int LargestDifferenceAtBandCentres(const TRgbBitmap& a, const TRgbBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    const int bands = static_cast<int>(std::size(test::kBands));
    int largest = 0;
    for (int band = 0; band < bands; ++band) {
        const int x = (2 * band + 1) * a.Width() / (2 * bands);
        for (int channel = 0; channel < 3; ++channel)
            largest = std::max(largest, std::abs(int{a.ScanLine(a.Height() / 2)[x * 3 + channel]} -
                                                 int{b.ScanLine(b.Height() / 2)[x * 3 + channel]}));
    }
    return largest;
}

// The HEIC's Display P3 profile is converted as the JPEG twin's is; by default neither is.
TEST_F(HeifCli, ColourConversionTakesTheHeifsProfile) {
    std::vector<TRgbBitmap> heicOutputs;
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--colour", "srgb"}, {}}) {
        SCOPED_TRACE(options.empty() ? "default" : "srgb");
        const test::TCliResult r = Run(options, {Path("p3.jpg"), Path("p3.heic")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        heicOutputs.push_back(test::DecodeFile(Output("002.jpg")));
        EXPECT_LE(LargestDifferenceAtBandCentres(heicOutputs.back(), test::DecodeFile(Output("001.jpg"))),
                  kOutputBound);
    }
    // The conversion moves the saturated bands by far more than the bound.
    EXPECT_GT(LargestDifferenceAtBandCentres(heicOutputs[0], heicOutputs[1]), 2 * kOutputBound);
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// An update keeps the outputs of an unchanged HEIC and converts one whose bytes changed.
TEST_F(HeifCli, UpdateReusesUnchangedHeicAndConvertsAChangedOne) {
    const std::string source = run.File("photo.heic");
    fs::copy_file(Path("plain.heic"), source);
    ASSERT_EQ(Run({}, {source}).exitCode, 0);
    const ino_t written = InodeOf(Output("001.jpg"));
    const TBytes first = ReadWholeFile(Output("001.jpg"));

    const test::TCliResult same = Run({"--update"}, {source});
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(InodeOf(Output("001.jpg")), written) << "converted again";

    WriteWholeFile(source, ReadWholeFile(Path("p3.heic")));
    const test::TCliResult changed = Run({"--update"}, {source});
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_NE(ReadWholeFile(Output("001.jpg")), first);
}

// An update treats an nclx description as a profile: changing --colour redoes the Display P3
// photograph, whose outputs it changes, and keeps the sRGB one's files.
TEST_F(HeifCli, UpdateRedoesAnNclxPhotographWhenTheColourModeChangesIt) {
    const std::string srgb = run.File("srgb.avif"), p3 = run.File("p3.avif");
    fs::copy_file(Path("srgb-nclx.avif"), srgb);
    fs::copy_file(Path("p3-nclx.avif"), p3);
    ASSERT_EQ(Run({}, {srgb, p3}).exitCode, 0);
    const ino_t first = InodeOf(Output("001.jpg"));
    const TBytes ignored = ReadWholeFile(Output("002.jpg"));

    const test::TCliResult converted = Run({"--update", "--colour", "srgb"}, {srgb, p3});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(InodeOf(Output("001.jpg")), first) << "the sRGB photograph was converted again";
    EXPECT_NE(ReadWholeFile(Output("002.jpg")), ignored);

    const test::TCliResult kept = Run({"--update", "--colour", "keep"}, {srgb, p3});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(InodeOf(Output("001.jpg")), first) << "the sRGB photograph was converted again";
    EXPECT_EQ(ReadWholeFile(Output("002.jpg")), ignored) << "keep has no profile to embed";
}

}  // namespace
}  // namespace galerie
