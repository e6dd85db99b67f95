// Every shared test photograph converted with the default limits must give byte for byte
// the preview and display files listed in expected-outputs.tsv, with rotation on and off.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <fstream>
#include <sstream>

#include "common/temp_dir.h"
#include "common/testdata.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "gallery/photograph_colour.h"
#include "platform/files.h"
#include "platform/icc_profile.h"
#include "resample/resample.h"

namespace galerie {
namespace {

struct ExpectedRow {
    std::string file, rotation, previewSha, displaySha;
};

std::vector<ExpectedRow> ReadExpectedRows() {
    std::vector<ExpectedRow> rows;
    std::ifstream in(test::TestDataDir() + "/expected-outputs.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file\t", 0) == 0) continue;
        std::istringstream fields(line);
        ExpectedRow r;
        std::getline(fields, r.file, '\t');
        std::getline(fields, r.rotation, '\t');
        std::getline(fields, r.previewSha, '\t');
        std::getline(fields, r.displaySha, '\t');
        rows.push_back(r);
    }
    return rows;
}

std::string Sha256Of(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(ExpectedOutputs, EveryTestPhotographMatchesTheReferenceFiles) {
    const auto rows = ReadExpectedRows();
    ASSERT_GE(rows.size(), 30u) << "expected-outputs.tsv not found under " << test::TestDataDir();
    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    TGallery gallery(settings, host);
    host.state = TRunState::Running;  // as inside a run
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file + " rotation " + row.rotation);
        settings.rotateByExif = row.rotation == "on";
        const std::string source = test::TestPhoto(row.file);
        gallery.Resize(source, dir.File("p_nahled.jpg"), 120, 120, TOutputKind::Preview);
        gallery.Resize(source, dir.File("p.jpg"), 800, 800, TOutputKind::Display);
        EXPECT_EQ(Sha256Of(dir.File("p_nahled.jpg")), row.previewSha);
        EXPECT_EQ(Sha256Of(dir.File("p.jpg")), row.displaySha);
    }
}

// The command line's way: settings fixed during the run, the resampler on one thread, so
// that the rows of each photograph that is not turned go to both images as they are
// decoded. Each photograph is a run of its own, with the default limits (120 and 800).
TEST(ExpectedOutputs, RowFedRunsMatchTheReferenceFiles) {
    const auto rows = ReadExpectedRows();
    ASSERT_GE(rows.size(), 30u) << "expected-outputs.tsv not found under " << test::TestDataDir();
    const TResampleThreadsScope oneThread(1);
    test::TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file + " rotation " + row.rotation);
        test::FakeSettings settings;
        settings.fixedDuringRun = true;
        settings.outputFolder = dir.Slash();
        settings.rotateByExif = row.rotation == "on";
        test::FakeHost host;
        host.sources = {test::TestPhoto(row.file)};
        TGallery gallery(settings, host);
        gallery.GenerateOrStop();
        EXPECT_EQ(Sha256Of(dir.File("obr/001_nahled.jpg")), row.previewSha);
        EXPECT_EQ(Sha256Of(dir.File("obr/001.jpg")), row.displaySha);
    }
}

// Under --colour srgb every shared photograph still gives the reference files, except one
// that carries a profile other than sRGB's, which is converted. The Canon EOS D60's
// photograph carries an sRGB profile, so there is none such among them: all keep their bytes.
TEST(ExpectedOutputs, SrgbModeKeepsTheReferenceFilesOfUntaggedAndSrgbPhotographs) {
    const auto rows = ReadExpectedRows();
    ASSERT_GE(rows.size(), 30u) << "expected-outputs.tsv not found under " << test::TestDataDir();
    test::TempDir dir;
    test::FakeSettings settings;
    settings.colourMode = TColourMode::Srgb;
    test::FakeHost host;
    TGallery gallery(settings, host);
    host.state = TRunState::Running;
    std::vector<std::string> tagged, converted;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file + " rotation " + row.rotation);
        settings.rotateByExif = row.rotation == "on";
        const std::string source = test::TestPhoto(row.file);
        const TIccProfileRead profile = ReadIccProfileOfFile(source);
        if (profile.state != TIccProfileState::Absent) tagged.push_back(row.file);
        if (!ColourRecipe(TColourMode::Srgb, profile).empty()) {
            converted.push_back(row.file);
            continue;
        }
        gallery.Resize(source, dir.File("p_nahled.jpg"), 120, 120, TOutputKind::Preview);
        gallery.Resize(source, dir.File("p.jpg"), 800, 800, TOutputKind::Display);
        EXPECT_EQ(Sha256Of(dir.File("p_nahled.jpg")), row.previewSha);
        EXPECT_EQ(Sha256Of(dir.File("p.jpg")), row.displaySha);
    }
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(converted, std::vector<std::string>{});
    // The table lists each photograph with rotation on and off.
    EXPECT_EQ(tagged, (std::vector<std::string>{"camera-le/canon_eos_d60.jpg", "camera-le/canon_eos_d60.jpg"}));
}

}  // namespace
}  // namespace galerie
