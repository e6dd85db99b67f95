// Replays the fuzzer's saved corpus and every input that once made the reader fail
// badly: each must end with values or with one of the program's own errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "exif/exif.h"
#include "platform/errors.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void ReplayFolder(const fs::path& folder) {
    const std::vector<fs::path> files = FilesIn(folder);
    if (files.empty()) GTEST_SKIP() << "no saved inputs in " << folder;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        TExif exif;
        try {
            exif.ReadFromFile(file.string());
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
        EXPECT_EQ(exif.SourceFile, nullptr);
        // Every text comes from the file: none can be longer than the file itself.
        const auto size = static_cast<std::size_t>(fs::file_size(file));
        for (const std::string* text :
             {&exif.ImageDescription, &exif.Make, &exif.Model, &exif.DateTime, &exif.Software, &exif.Artist,
              &exif.Copyright, &exif.UserComment, &exif.DateTimeOriginal, &exif.DateTimeDigitized})
            EXPECT_LE(text->size(), size);
    }
}

TEST(ExifFuzzRegressions, SavedCrashInputsReadSafely) {
    ReplayFolder(fs::path(GALERIE_EXIF_FUZZ_DIR) / "regressions" / "exif");
}

TEST(ExifFuzzRegressions, SavedCorpusReadsSafely) { ReplayFolder(fs::path(GALERIE_EXIF_FUZZ_DIR) / "corpus" / "exif"); }

}  // namespace
}  // namespace galerie
