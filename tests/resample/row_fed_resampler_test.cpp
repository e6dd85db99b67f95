// A source fed to the resampler in blocks of rows, to several widths at once, must give
// ResampleBitmap's bytes for each width, whatever the blocks and the instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "resample/resample_test_support.h"
#include "resample/row_fed_resampler.h"

namespace galerie {
namespace {

struct TTarget {
    std::int32_t width, height;
};

// Feeds source to a resampler in blocks of the given sizes (repeated), then makes each target.
std::vector<TRgbBitmap> RowFed(const TRgbBitmap& source, const std::vector<TTarget>& targets,
                               const std::vector<int>& blocks, TSimdLevel level) {
    std::vector<std::int32_t> widths;
    for (const TTarget& t : targets) widths.push_back(t.width);
    TRowFedResampler fed(source.Width(), source.Height(), widths, Lanczos3Kernel, 3.0f, level);
    for (std::size_t b = 0; fed.RowsDone() < source.Height(); ++b) {
        const int count = std::min(blocks[b % blocks.size()], source.Height() - fed.RowsDone());
        for (int r = 0; r < count; ++r)
            std::copy_n(source.ScanLine(fed.RowsDone() + r), source.Stride(), fed.RowBuffers()[r]);
        fed.AddRows(count);
    }
    std::vector<TRgbBitmap> made;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        made.emplace_back(targets[k].width, targets[k].height);
        ResampleVertically(fed.TakeWork(k), made.back(), Lanczos3Kernel, 3.0f);
    }
    return made;
}

TEST(RowFedResampler, GivesTheBytesOfTheReferenceForEveryWidthBlockingAndLevel) {
    struct Case {
        const char* what;
        std::int32_t width, height;
        std::vector<TTarget> targets;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {"preview and display of a photograph", 640, 427, {{120, 80}, {400, 267}}, {16}},
        {"rows one by one, height not a block multiple", 333, 101, {{50, 15}, {200, 61}}, {1}},
        {"uneven blocks as a decoder gives them", 300, 200, {{90, 60}, {150, 100}}, {2, 16, 7, 1}},
        {"one width, enlarged both ways", 40, 30, {{97, 71}}, {16}},
        {"narrower than a vector of columns", 9, 40, {{2, 20}, {5, 3}}, {3}},
    };
    for (const Case& c : cases) {
        const TRgbBitmap source = test::NoiseBitmap(c.width, c.height, 7);
        for (const TSimdLevel level : test::LevelsOfThisCpu()) {
            SCOPED_TRACE(std::string(c.what) + ", " + SimdLevelName(level));
            const std::vector<TRgbBitmap> made = RowFed(source, c.targets, c.blocks, level);
            for (std::size_t k = 0; k < c.targets.size(); ++k) {
                TRgbBitmap expected(c.targets[k].width, c.targets[k].height);
                ResampleBitmapReference(source, expected, Lanczos3Kernel, 3.0f);
                EXPECT_TRUE(made[k] == expected) << "target " << k;
            }
        }
    }
}

TEST(RowFedResampler, FailsAsResampleBitmapDoesBeforeAnyRow) {
    struct Case {
        const char* what;
        std::int32_t width, height, target;
        float support;
    };
    const Case cases[] = {
        {"no source pixels", 0, 10, 5, 3.0f},
        {"support of 0", 10, 10, 5, 0.0f},
        {"support not a number", 10, 10, 5, std::numeric_limits<float>::quiet_NaN()},
        {"a width of 1 from a wider source", 10, 10, 1, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = test::MessageOf([&] {
            TRgbBitmap source(c.width, c.height), dest(c.target, 5);
            ResampleBitmap(source, dest, Lanczos3Kernel, c.support);
        });
        EXPECT_NE(expected, "no error");
        EXPECT_EQ(test::MessageOf([&] { TRowFedResampler(c.width, c.height, {c.target}, Lanczos3Kernel, c.support); }),
                  expected);
    }
}

TEST(RowFedResampler, RefusesRowsPastTheSourceAndWorkBeforeTheLastRow) {
    TRowFedResampler fed(20, 20, {10}, Lanczos3Kernel, 3.0f);
    EXPECT_THROW(fed.TakeWork(0), std::logic_error);  // nothing fed yet
    fed.AddRows(16);
    EXPECT_THROW(fed.AddRows(5), std::out_of_range);  // 21 rows
    EXPECT_THROW(fed.AddRows(0), std::out_of_range);
    fed.AddRows(4);
    EXPECT_EQ(fed.TakeWork(0).Height(), 20);
}

TEST(ResampleVertically, FewRowsFailAsInResampleBitmap) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 5}, {5, 1}, {1, 1}, {2, 2}};
    for (const auto& [sourceRows, destRows] : cases) {
        SCOPED_TRACE(std::to_string(sourceRows) + " rows to " + std::to_string(destRows));
        const std::string expected = test::MessageOf([&] {
            TRgbBitmap source(20, sourceRows), dest(10, destRows);
            ResampleBitmap(source, dest, Lanczos3Kernel, 3.0f);
        });
        EXPECT_EQ(test::MessageOf([&] {
                      TRowFedResampler fed(20, sourceRows, {10}, Lanczos3Kernel, 3.0f);
                      fed.AddRows(sourceRows);
                      TRgbBitmap dest(10, destRows);
                      ResampleVertically(fed.TakeWork(0), dest, Lanczos3Kernel, 3.0f);
                  }),
                  expected);
    }
}

}  // namespace
}  // namespace galerie
