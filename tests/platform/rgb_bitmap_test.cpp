/*
 * Tests a bitmap of three bytes a pixel: what resizing keeps, and which rows and sizes are
 * refused.
 */
#include "platform/rgb_bitmap.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace galerie {
namespace {

TEST(TRgbBitmap, NewPixelsAreWhiteAndOldOnesKeepTheirValues) {
    TRgbBitmap b;
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    b.SetSize(2, 2);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b.Data()[i], 255);
    b.ScanLine(1)[3] = 7;  // row 1, column 1, blue
    // Row 1 starts at byte 6 before and byte 9 after, so old pixels must move row by row.
    b.SetSize(3, 3);
    EXPECT_EQ(b.ScanLine(1)[3], 7);
    EXPECT_EQ(b.ScanLine(2)[8], 255);
    EXPECT_EQ(b.Stride(), 9);
}

TEST(TRgbBitmap, RowOutsideRangeFailsBeforeAnythingIsTouched) {
    TRgbBitmap b(4, 2);
    // With two rows, 2 is the first index past the end.
    for (int row : {-1, 2, 1000}) {
        SCOPED_TRACE(row);
        try {
            b.ScanLine(row);
            ADD_FAILURE();
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_STREQ(e.what(), "Scan line index out of range");
        }
    }
    TRgbBitmap empty;
    EXPECT_THROW(empty.ScanLine(0), EInvalidGraphicOperation);
}

TEST(TRgbBitmap, NonPositiveSideLeavesNoPixelsAndHugeSizeIsRefused) {
    TRgbBitmap b(5, 5);
    b.SetSize(0, 5);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    // 70000 x 70000 x 3 is 14.7 billion bytes, beyond 32 bits.
    EXPECT_THROW(b.SetSize(70000, 70000), EOutOfResources);
}

}  // namespace
}  // namespace galerie
