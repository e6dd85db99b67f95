// Every input that the fuzz targets kept (their corpora) and every input that once made
// one fail (their regressions) goes through the target's own check again; so do the test
// photographs, which seed the JPEG and EXIF targets but are not kept with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/testdata.h"
#include "fuzz/fuzz_inputs.h"
#include "platform/files.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

using TCheck = std::string (*)(const std::uint8_t*, std::size_t);

struct TTarget {
    const char* name;
    TCheck check;
};

void PrintTo(const TTarget& target, std::ostream* os) { *os << target.name; }

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void Replay(const TTarget& target, const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<std::uint8_t> bytes = ReadWholeFile(file.string());
        EXPECT_EQ(target.check(bytes.data(), bytes.size()), "");
    }
}

class FuzzReplay : public ::testing::TestWithParam<TTarget> {};

TEST_P(FuzzReplay, SavedCorpusHandledWell) {
    const std::vector<fs::path> files = FilesIn(fs::path(GALERIE_FUZZ_DIR) / "corpus" / GetParam().name);
    ASSERT_FALSE(files.empty()) << "the corpus holds at least the crafted seeds";
    Replay(GetParam(), files);
}

TEST_P(FuzzReplay, SavedRegressionsHandledWell) {
    const std::vector<fs::path> files = FilesIn(fs::path(GALERIE_FUZZ_DIR) / "regressions" / GetParam().name);
    if (files.empty()) GTEST_SKIP() << "no input of this target has failed so far";
    Replay(GetParam(), files);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::Values(TTarget{"jpeg", fuzz::CheckJpegInput},
                                           TTarget{"resize", fuzz::CheckResizeInput},
                                           TTarget{"str_to_int", fuzz::CheckStrToIntInput},
                                           TTarget{"cli_options", fuzz::CheckCliOptionsInput},
                                           TTarget{"update_records", fuzz::CheckUpdateRecordsInput},
                                           TTarget{"icc_profile", fuzz::CheckIccProfileInput},
                                           TTarget{"heif", fuzz::CheckHeifInput}),
                         [](const ::testing::TestParamInfo<TTarget>& info) { return std::string(info.param.name); });

std::vector<fs::path> TestPhotographs() {
    std::vector<fs::path> photos;
    if (test::TestDataDir().empty()) return photos;
    for (const char* folder : {"orientation", "camera-le", "camera-be", "decode"})
        for (const fs::path& file : FilesIn(fs::path(test::TestDataDir()) / folder)) photos.push_back(file);
    return photos;
}

TEST(FuzzSeedPhotographs, DecodeThroughTheJpegCheck) {
    const std::vector<fs::path> photos = TestPhotographs();
    if (photos.empty()) GTEST_SKIP() << "test photographs not found";
    Replay({"jpeg", fuzz::CheckJpegInput}, photos);
}

// The run target takes an APP1 payload: each camera's own EXIF block.
TEST(FuzzSeedPhotographs, CameraExifBlocksThroughTheRunCheck) {
    const std::vector<fs::path> photos = TestPhotographs();
    if (photos.empty()) GTEST_SKIP() << "test photographs not found";
    int blocks = 0;
    for (const fs::path& photo : photos) {
        SCOPED_TRACE(photo.string());
        const std::vector<std::uint8_t> bytes = ReadWholeFile(photo.string());
        for (std::size_t i = 2; i + 4 <= bytes.size(); ++i) {
            if (bytes[i] != 0xFF || bytes[i + 1] != 0xE1) continue;
            const std::size_t length = std::size_t{bytes[i + 2]} << 8 | bytes[i + 3];
            if (length < 2) continue;
            const std::size_t end = std::min(bytes.size(), i + 2 + length);
            EXPECT_EQ(fuzz::CheckResizeInput(bytes.data() + i + 4, end - (i + 4)), "");
            ++blocks;
            break;
        }
    }
    EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace galerie
