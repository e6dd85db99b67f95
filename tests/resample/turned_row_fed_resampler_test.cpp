// A photograph fed in decoded rows and resampled turned (sides swapped) must give the bytes
// ResampleBitmap gives on the turned photograph, for every way of swapping the sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "resample/resample_test_support.h"
#include "resample/turned_row_fed_resampler.h"

namespace galerie {
namespace {

// The turned image: its pixel (x, y) is the decoded pixel in row x (from the bottom when
// reverseRows) and column y (from the right when reverseColumns).
TRgbBitmap Turned(const TRgbBitmap& decoded, TSwappedSides sides) {
    const std::int32_t w = decoded.Width(), h = decoded.Height();
    // The sides swap here: a decoded image of 141 x 97 gives a turned one 97 wide and 141 high, so
    // x below runs over decoded rows and y over decoded columns.
    TRgbBitmap turned(h, w);
    for (std::int32_t y = 0; y < w; ++y)
        for (std::int32_t x = 0; x < h; ++x) {
            // With h = 97 and reverseRows set, x = 0 reads row 96 and x = 96 reads row 0.
            const std::int32_t row = sides.reverseRows ? h - 1 - x : x;
            const std::int32_t column = sides.reverseColumns ? w - 1 - y : y;
            std::memcpy(turned.ScanLine(y) + x * 3, decoded.ScanLine(row) + column * 3, 3);
        }
    return turned;
}

struct TTarget {
    std::int32_t width, height;
};

// Feeds the decoded rows block by block, finishes each target from the work it takes out, and
// compares that with the reference run on an image turned beforehand by Turned. The comparison is
// for equal bitmaps, with no tolerance.
TEST(TurnedRowFedResampler, GivesTheBytesOfTheReferenceOnTheTurnedImage) {
    struct Case {
        const char* what;
        std::int32_t width, height;    // as decoded
        std::vector<TTarget> targets;  // of the turned image
        // Row counts of successive AddRows calls, used in rotation until the image is fed.
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {"preview and display of a landscape photograph stood up", 600, 400, {{80, 120}, {267, 400}}, {16}},
        {"rows one by one, odd sizes", 141, 97, {{13, 19}, {60, 87}}, {1}},
        {"uneven blocks, enlarged", 30, 45, {{100, 67}}, {3, 16, 5}},
        {"a long strip", 400, 24, {{12, 200}, {5, 3}}, {16}},
    };
    // With neither flag set the turn is a plain transposition, rows becoming columns in their own
    // order.
    const TSwappedSides allSides[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        const TRgbBitmap decoded = test::NoiseBitmap(c.width, c.height, 11);
        for (const TSwappedSides sides : allSides) {
            const TRgbBitmap turned = Turned(decoded, sides);
            for (const TSimdLevel level : test::LevelsOfThisCpu()) {
                SCOPED_TRACE(std::string(c.what) + (sides.reverseRows ? ", rows reversed" : "") +
                             (sides.reverseColumns ? ", columns reversed" : "") + ", " + SimdLevelName(level));
                // Only the turned widths are known to the resampler while rows arrive; the heights
                // first come in with the destination bitmaps given to ResampleTransposedWork.
                std::vector<std::int32_t> widths;
                for (const TTarget& t : c.targets) widths.push_back(t.width);
                TTurnedRowFedResampler fed(c.width, c.height, widths, Lanczos3Kernel, 3.0f, sides, level);
                for (std::size_t b = 0; fed.RowsDone() < c.height; ++b) {
                    // The last block is cut to the rows left: 45 rows in blocks of 3, 16, 5 go in
                    // as 3, 16, 5, 3, 16 and then 2.
                    const int count = std::min(c.blocks[b % c.blocks.size()], c.height - fed.RowsDone());
                    for (int r = 0; r < count; ++r)
                        std::copy_n(decoded.ScanLine(fed.RowsDone() + r), decoded.Stride(), fed.RowBuffers()[r]);
                    fed.AddRows(count);
                }
                for (std::size_t k = 0; k < c.targets.size(); ++k) {
                    TRgbBitmap made(c.targets[k].width, c.targets[k].height);
                    // The index k picks the target by its place in widths, which was filled in the
                    // order of c.targets.
                    ResampleTransposedWork(fed.TakeWork(k), made, Lanczos3Kernel, 3.0f);
                    TRgbBitmap expected(c.targets[k].width, c.targets[k].height);
                    ResampleBitmapReference(turned, expected, Lanczos3Kernel, 3.0f);
                    EXPECT_TRUE(made == expected) << "target " << k;
                }
            }
        }
    }
}

// Runs both ways on the same sizes and support and compares what MessageOf returns, so the last
// case also checks that the fed way reports nothing different when the input is good.
TEST(TurnedRowFedResampler, FailsAsResampleBitmapDoesOnTheTurnedImage) {
    struct Case {
        const char* what;
        // Turned, 10 x 20 becomes 20 wide and 10 high, which is why a target width of 1 is the
        // narrowing case there.
        std::int32_t width, height;  // as decoded
        TTarget target;
        float support;
    };
    const Case cases[] = {
        {"no pixels", 0, 10, {5, 5}, 3.0f},
        {"support of 0", 10, 10, {5, 5}, 0.0f},
        {"a width of 1 from a wider turned image", 10, 20, {1, 5}, 3.0f},
        {"a height of 1 from a taller turned image", 20, 10, {5, 1}, 3.0f},
        {"a turned image one row high", 1, 20, {10, 5}, 3.0f},
        {"nothing wrong", 20, 10, {4, 8}, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bitmaps are made inside the lambda so that an error from their construction would be
        // part of the expected message too.
        const std::string expected = test::MessageOf([&] {
            TRgbBitmap turned(c.height, c.width), dest(c.target.width, c.target.height);
            ResampleBitmap(turned, dest, Lanczos3Kernel, c.support);
        });
        EXPECT_EQ(test::MessageOf([&] {
                      TTurnedRowFedResampler fed(c.width, c.height, {c.target.width}, Lanczos3Kernel, c.support,
                                                 {true, false});
                      // The row buffers are left unfilled, as only messages are compared and no
                      // pixel of the result is looked at.
                      for (int r = 0; r < c.height; ++r) fed.AddRows(1);
                      TRgbBitmap dest(c.target.width, c.target.height);
                      ResampleTransposedWork(fed.TakeWork(0), dest, Lanczos3Kernel, c.support);
                  }),
                  expected);
    }
}

}  // namespace
}  // namespace galerie
