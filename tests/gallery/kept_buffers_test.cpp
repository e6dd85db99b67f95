// A run keeps its large buffers and filter weights for the next photograph. Whatever the
// photographs before it left in them, a photograph's files must be the bytes it gets in a
// run of its own.
#include <gtest/gtest.h>

#include <string>

#include "common/temp_dir.h"
#include "fuzz/jpeg_samples.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/files.h"

namespace galerie {
namespace {

struct TRunFiles {
    std::vector<std::uint8_t> preview, display;
};

// Runs the gallery over the photographs (written to dir) and returns the files of the last.
TRunFiles FilesOfLast(const test::TempDir& dir, const std::string& run,
                      const std::vector<samples::TBytes>& photographs) {
    test::FakeSettings settings;
    test::FakeHost host;
    settings.outputFolder = dir.Slash() + run + "/";
    for (std::size_t i = 0; i < photographs.size(); ++i) {
        host.sources.push_back(dir.File(run + "-" + std::to_string(i) + ".jpg"));
        WriteWholeFile(host.sources.back(), photographs[i]);
    }
    TGallery gallery(settings, host);
    gallery.GenerateOrStop();
    char stem[8];
    std::snprintf(stem, sizeof stem, "%03zu", photographs.size());
    const std::string folder = settings.outputFolder + "obr/" + stem;
    return {ReadWholeFile(folder + "_nahled.jpg"), ReadWholeFile(folder + ".jpg")};
}

TEST(KeptBuffers, APhotographsFilesDoNotDependOnThePhotographsBeforeIt) {
    // Bitmaps of 6.5 MB and more and a first coefficient store of over 4 MB: all large
    // enough to be kept. A photograph cut short leaves the decoder to fill in what is missing, so a buffer
    // that was not cleared where it must be would show through in its files.
    const samples::TSampleOptions big{.width = 1800, .height = 1350, .quality = 95};
    const samples::TSampleOptions photo{.width = 1700, .height = 1280};
    auto progressive = [](samples::TSampleOptions o) {
        o.progressive = true;
        return o;
    };
    const samples::TBytes cutProgressive = samples::Encode(progressive(photo));
    const samples::TBytes cutSequential = samples::Encode(photo);
    const struct {
        const char* what;
        samples::TBytes before, photograph;
    } cases[] = {
        {"progressive cut short after a larger progressive one", samples::Encode(progressive(big)),
         samples::Truncated(cutProgressive, cutProgressive.size() / 3)},
        {"sequential cut short after a larger sequential one", samples::Encode(big),
         samples::Truncated(cutSequential, cutSequential.size() / 2)},
        {"whole photograph after a progressive one", samples::Encode(progressive(big)), samples::Encode(photo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const TRunFiles alone = FilesOfLast(dir, "alone", {c.photograph});
        const TRunFiles after = FilesOfLast(dir, "after", {c.before, c.photograph});
        EXPECT_FALSE(alone.preview.empty());
        EXPECT_EQ(after.preview, alone.preview);
        EXPECT_EQ(after.display, alone.display);
    }
}

}  // namespace
}  // namespace galerie
