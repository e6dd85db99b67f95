// A run with its failures handed to the front end: photographs left out (no outputs, no
// cell, the others under their own list positions' names), or an error of the front
// end's own that ends the run.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "gallery/exif_jpeg_fixture.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

// Records every failure; rethrows it under its own type when not keeping going.
class RecordedFailures : public TConversionFailures {
public:
    struct TNamed : Exception {
        using Exception::Exception;
    };

    explicit RecordedFailures(bool keepGoing) : keepGoing_(keepGoing) {}
    bool KeepGoing() const override { return keepGoing_; }
    void Failed(int index, const std::exception& error) override {
        failures.push_back(std::to_string(index) + ": " + error.what());
        if (!keepGoing_) throw TNamed("photograph " + std::to_string(index + 1));
        leftOut.insert(index);
    }
    bool LeftOut(int index) const override { return leftOut.count(index) != 0; }

    std::vector<std::string> failures;
    std::set<int> leftOut;

private:
    bool keepGoing_;
};

class ConversionFailures : public ::testing::Test {
protected:
    void SetUp() override {
        settings.outputFolder = dir.Slash() + "out/";
        settings.previewMaxWidth = settings.previewMaxHeight = "12";
        settings.imageMaxWidth = settings.imageMaxHeight = "24";
        settings.dateCaptions = true;
        // [dated, missing, dated, not a JPEG]
        host.sources = {dir.File("a.jpg"), dir.File("missing.jpg"), dir.File("c.jpg"), dir.File("d.jpg")};
        test::WriteJpegWithExif(host.sources[0], test::PatternBitmap(40, 30),
                                test::ExifFields::DateTime("2024:01:02 03:04:05"));
        test::WriteJpegWithExif(host.sources[2], test::PatternBitmap(40, 30),
                                test::ExifFields::DateTime("2025:06:07 08:09:10"));
        WriteWholeFile(host.sources[3], {'n', 'o', 't'});
    }
    std::string Out(const std::string& name) { return settings.outputFolder + "obr/" + name; }
    std::string Page() {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(settings.outputFolder + "index.htm");
        return std::string(bytes.begin(), bytes.end());
    }

    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    TGallery gallery{settings, host};
};

TEST_F(ConversionFailures, KeepingGoingLeavesOutTheFailedPhotographsAndPagesTheOthers) {
    RecordedFailures failures(true);
    gallery.SetConversionFailures(&failures);
    gallery.GenerateOrStop();

    ASSERT_EQ(failures.failures.size(), 2u);
    EXPECT_EQ(failures.failures[0], "1: Cannot open file \"" + host.sources[1] + "\". No such file or directory");
    EXPECT_EQ(failures.failures[1], "3: JPEG error #53");
    EXPECT_EQ(host.messages, (std::vector<std::string>{kRunCompleteMessage}));
    for (const char* name : {"001_nahled.jpg", "001.jpg", "003_nahled.jpg", "003.jpg"})
        EXPECT_TRUE(FileExists(Out(name))) << name;
    for (const char* name : {"002_nahled.jpg", "002.jpg", "004_nahled.jpg", "004.jpg"})
        EXPECT_FALSE(FileExists(Out(name))) << name;

    const std::string page = Page();
    const std::size_t first = page.find("obr/001.jpg");
    const std::size_t third = page.find("obr/003.jpg");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, third);
    EXPECT_LT(page.find("02.01.2024"), third);  // each date under its own photograph
    EXPECT_GT(page.find("07.06.2025"), third);
    EXPECT_EQ(page.find("obr/002"), std::string::npos);
    EXPECT_EQ(page.find("obr/004"), std::string::npos);
    // One row of seven: the two photographs and five blank cells.
    EXPECT_EQ(page.find("<TR>"), page.rfind("<TR>"));
}

TEST_F(ConversionFailures, FrontEndsOwnErrorEndsTheRunAtTheFirstFailure) {
    RecordedFailures failures(false);
    gallery.SetConversionFailures(&failures);
    try {
        gallery.GenerateOrStop();
        FAIL();
    } catch (const RecordedFailures::TNamed& e) {
        EXPECT_STREQ(e.what(), "photograph 2");
    }
    EXPECT_EQ(failures.failures.size(), 1u);
    EXPECT_TRUE(FileExists(Out("001.jpg")));
    EXPECT_FALSE(FileExists(Out("003_nahled.jpg")));
    EXPECT_FALSE(FileExists(settings.outputFolder + "index.htm"));
}

TEST_F(ConversionFailures, StopRequestIsNoFailure) {
    RecordedFailures failures(true);
    gallery.SetConversionFailures(&failures);
    host.onPump = [&](int pump) {
        if (pump == 4) gallery.GenerateOrStop();  // a stop request during the first photograph
    };
    EXPECT_THROW(gallery.GenerateOrStop(), EAbort);
    EXPECT_TRUE(failures.failures.empty());
    EXPECT_FALSE(FileExists(settings.outputFolder + "index.htm"));
}

}  // namespace
}  // namespace galerie
