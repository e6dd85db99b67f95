/*
 * Runs the horizontal pass for several destination widths at once while the source arrives in
 * blocks of up to sixteen rows, so only one block of source rows is held here. The constructor
 * prepares a work bitmap and tap lists for each width. The row buffers are filled before each
 * AddRows call, which adds the block's rows to every work bitmap. Once all source rows are in,
 * TakeWork hands the bitmaps over, and ResampleVertically turns such a bitmap into the final one.
 */
#include "resample/row_fed_resampler.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/errors.h"
#include "resample/reference_passes.h"
#include "resample/tap_list.h"
#include "resample/two_pass.h"
#include "resample/vector_passes.h"

namespace galerie {

static_assert(TRowFedResampler::kRowsAtOnce == kBlockRows, "a handed-over block is one block of the vector pass");

TRowFedResampler::TRowFedResampler(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                   const std::vector<std::int32_t>& widths, TFilterKernel kernel, float support)
    : TRowFedResampler(sourceWidth, sourceHeight, widths, kernel, support, BestSimdLevel()) {}

TRowFedResampler::TRowFedResampler(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                   const std::vector<std::int32_t>& widths, TFilterKernel kernel, float support,
                                   TSimdLevel level)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), level_(level) {
    CheckSourceAndSupport(sourceWidth, sourceHeight, support);
    try {
        vector_ = level != TSimdLevel::Scalar;
        for (const std::int32_t width : widths) {
            if (width < 1) throw std::invalid_argument("a row-fed width below 1");
            // One width that does not fit moves all targets to the long double form, since AddRows
            // picks one path for the whole block. This must be settled before the next loop, which
            // builds axis and out only for the vector path.
            vector_ = vector_ && VectorTilesFit(sourceWidth, width);
        }
        targets_.reserve(widths.size());
        for (const std::int32_t width : widths) {
            TRowFedTarget target;
            target.work = TRgbBitmap(width, sourceHeight, TPixelInit::Unspecified);  // every row is written
            const TAxisFilter axis = MakeAxisFilter(AxisScaleFactor(sourceWidth, width), support, width);
            target.lists = SharedTapLists(sourceWidth, width, axis, kernel, support);
            if (vector_) {
                target.axis = MakeFastAxis(*target.lists);
                // Room for one block of output bytes: a width of 100 takes 100 * 3 * 16 = 4800.
                target.out =
                    std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(width) * 3 * kBlockRows);
            }
            targets_.push_back(std::move(target));
        }
        const auto rowBytes = static_cast<std::size_t>(sourceWidth) * 3;
        rows_ = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes * kBlockRows);
        for (int r = 0; r < kBlockRows; ++r)
            rowPointers_.push_back(rows_.get() + rowBytes * static_cast<std::size_t>(r));
        if (vector_) tile_ = std::make_unique_for_overwrite<float[]>(rowBytes * kBlockRows);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kOutOfMemory);
    }
}

TRowFedResampler::~TRowFedResampler() = default;

void TRowFedResampler::AddRows(int count) {
    // Blocks may be short, but together they cannot pass the source height: after 16 of 20 rows, a
    // count of 4 is accepted and 5 throws before anything is written.
    if (count < 1 || count > kBlockRows || count > sourceHeight_ - rowsDone_)
        throw std::out_of_range("rows beyond the row-fed source");
    const std::int32_t r0 = rowsDone_;
    if (vector_) {
        // The vector code reads all sixteen rows; those past count repeat the last real one
        // and their results are dropped.
        const std::uint8_t* rows[kBlockRows];
        // With a count of 4, entries 4 to 15 all point at row 3, so buffer rows that were not
        // filled for this block are never read.
        for (int r = 0; r < kBlockRows; ++r) rows[r] = rowPointers_[static_cast<std::size_t>(std::min(r, count - 1))];
        const std::int32_t inBytes = sourceWidth_ * 3;
        if (level_ == TSimdLevel::Avx512)
            RowFedBlockAvx512(rows, count, r0, inBytes, tile_.get(), targets_);
        else
            RowFedBlockAvx2(rows, count, r0, inBytes, tile_.get(), targets_);
    } else {
        // The long double form, for the scalar level and for widths the vector tiles cannot hold.
        for (TRowFedTarget& target : targets_)
            for (int r = 0; r < count; ++r)
                HorizontalRowReference(*target.lists, rowPointers_[static_cast<std::size_t>(r)],
                                       target.work.ScanLine(r0 + r), target.work.Width());
    }
    // Advanced only after every target has the block, because it is the first work row of the next
    // one.
    rowsDone_ += count;
}

TRgbBitmap TRowFedResampler::TakeWork(std::size_t k) {
    if (rowsDone_ != sourceHeight_) throw std::logic_error("the row-fed source is not complete");
    // The bitmap is moved out, so take each k once. An index past the last width makes at() throw
    // std::out_of_range.
    return std::move(targets_.at(k).work);
}

void ResampleVertically(const TRgbBitmap& work, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    CheckSourceAndSupport(work.Width(), work.Height(), Support);
    if (work.Width() != Dest.Width()) throw std::invalid_argument("work and destination widths differ");
    try {
        const std::int32_t height = Dest.Height();
        const TAxisFilter axis = MakeAxisFilter(AxisScaleFactor(work.Height(), height), Support, height);
        const auto lists = SharedTapLists(work.Height(), height, axis, Kernel, Support);
        // Both rows of each bitmap are reached by index, so fewer than two rows fail here
        // with "Scan line index out of range". The pass only reads the work rows.
        auto* work0 = const_cast<std::uint8_t*>(work.ScanLine(0));
        // The distance from row 0 to row 1 serves as the step for all rows, so it relies on even
        // spacing and is negative when rows are stored bottom-up.
        auto* work1 = const_cast<std::uint8_t*>(work.ScanLine(1));
        std::uint8_t* dest0 = Dest.ScanLine(0);
        std::uint8_t* dest1 = Dest.ScanLine(1);
        PassesFor(BestSimdLevel())
            .Vertical({work0, work1 - work0}, {dest0, dest1 - dest0}, Dest.Width(), *lists, ThreadsFor(work, Dest));
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kOutOfMemory);
    }
}

}  // namespace galerie
