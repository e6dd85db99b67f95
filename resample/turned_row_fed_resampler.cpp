#include "resample/turned_row_fed_resampler.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/errors.h"
#include "resample/two_pass.h"
#include "resample/vector_passes.h"

namespace galerie {

struct TTurnedRowFedResampler::TTarget {
    std::shared_ptr<const std::vector<TTapList>> lists;
    TRgbBitmap work;                     // row i: the turned image's output column i
    std::vector<std::int32_t> firstRow;  // per output column, the decoded rows its sums need
    std::vector<std::int32_t> lastRow;
    std::vector<std::int32_t> order;          // the columns by the last row they need
    std::vector<std::int32_t> firstRowAfter;  // lowest firstRow of order[n ..], per n
    std::size_t next = 0;                     // order[next] is the next column to make
};

TTurnedRowFedResampler::TTurnedRowFedResampler(std::int32_t decodedWidth, std::int32_t decodedHeight,
                                               const std::vector<std::int32_t>& widths, TFilterKernel kernel,
                                               float support, TSwappedSides sides)
    : TTurnedRowFedResampler(decodedWidth, decodedHeight, widths, kernel, support, sides, BestSimdLevel()) {}

TTurnedRowFedResampler::TTurnedRowFedResampler(std::int32_t decodedWidth, std::int32_t decodedHeight,
                                               const std::vector<std::int32_t>& widths, TFilterKernel kernel,
                                               float support, TSwappedSides sides, TSimdLevel level)
    : width_(decodedWidth), height_(decodedHeight), sides_(sides), level_(level) {
    // The turned image is decodedHeight wide and decodedWidth high.
    CheckSourceAndSupport(decodedHeight, decodedWidth, support);
    try {
        std::int32_t widestSpan = 1;
        for (const std::int32_t width : widths) {
            if (width < 1) throw std::invalid_argument("a row-fed width below 1");
            TTarget target;
            target.work = TRgbBitmap(decodedWidth, width, TPixelInit::Unspecified);  // every column is made
            const TAxisFilter axis = MakeAxisFilter(AxisScaleFactor(decodedHeight, width), support, width);
            target.lists = SharedTapLists(decodedHeight, width, axis, kernel, support);
            for (const TTapList& list : *target.lists) {
                std::int32_t first = std::numeric_limits<std::int32_t>::max(), last = 0;
                for (std::int32_t k = 0; k < list.TapCount; ++k) {
                    const std::int32_t x = list.Taps[static_cast<std::size_t>(k)].SourceIndex;
                    const std::int32_t row = sides.reverseRows ? decodedHeight - 1 - x : x;
                    first = std::min(first, row);
                    last = std::max(last, row);
                }
                if (list.TapCount == 0) first = last = 0;  // a sum of nothing: made at the first row
                target.firstRow.push_back(first);
                target.lastRow.push_back(last);
                widestSpan = std::max(widestSpan, last - first + 1);
            }
            target.order.resize(target.lastRow.size());
            for (std::size_t i = 0; i < target.order.size(); ++i) target.order[i] = static_cast<std::int32_t>(i);
            std::stable_sort(target.order.begin(), target.order.end(), [&target](std::int32_t a, std::int32_t b) {
                return target.lastRow[static_cast<std::size_t>(a)] < target.lastRow[static_cast<std::size_t>(b)];
            });
            target.firstRowAfter.assign(target.order.size() + 1, std::numeric_limits<std::int32_t>::max());
            for (std::size_t n = target.order.size(); n-- > 0;)
                target.firstRowAfter[n] =
                    std::min(target.firstRowAfter[n + 1], target.firstRow[static_cast<std::size_t>(target.order[n])]);
            targets_.push_back(std::move(target));
        }
        const auto rowBytes = static_cast<std::size_t>(decodedWidth) * 3;
        rows_ = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes * kRowsAtOnce);
        for (int r = 0; r < kRowsAtOnce; ++r)
            rowPointers_.push_back(rows_.get() + rowBytes * static_cast<std::size_t>(r));
        // Room for the widest set of rows one column needs and a block more; it grows if a
        // later moment needs more.
        const std::int32_t windowRows = std::min(decodedHeight, widestSpan + 2 * kRowsAtOnce);
        window_.resize(rowBytes * static_cast<std::size_t>(windowRows));
        column_.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kOutOfMemory);
    }
}

TTurnedRowFedResampler::~TTurnedRowFedResampler() = default;

std::int32_t TTurnedRowFedResampler::LowestRowNeeded() const {
    std::int32_t lowest = rowsDone_;
    for (const TTarget& target : targets_) lowest = std::min(lowest, target.firstRowAfter[target.next]);
    return lowest;
}

void TTurnedRowFedResampler::MakeRoom(int count) {
    const auto rowBytes = static_cast<std::size_t>(width_) * 3;
    const auto capacity = static_cast<std::int32_t>(window_.size() / rowBytes);
    if (windowRows_ + count <= capacity) return;
    // Rows no column still needs go first.
    const std::int32_t drop = std::clamp(LowestRowNeeded() - windowFirst_, 0, windowRows_);
    if (drop > 0) {
        std::memmove(window_.data(), window_.data() + static_cast<std::size_t>(drop) * rowBytes,
                     static_cast<std::size_t>(windowRows_ - drop) * rowBytes);
        windowFirst_ += drop;
        windowRows_ -= drop;
    }
    if (windowRows_ + count > capacity) {
        try {
            window_.resize(static_cast<std::size_t>(std::max(windowRows_ + count, 2 * capacity)) * rowBytes);
        } catch (const std::bad_alloc&) {
            throw EOutOfResources(kOutOfMemory);
        }
    }
}

void TTurnedRowFedResampler::AddRows(int count) {
    if (count < 1 || count > kRowsAtOnce || count > height_ - rowsDone_)
        throw std::out_of_range("rows beyond the row-fed source");
    MakeRoom(count);
    const auto rowBytes = static_cast<std::size_t>(width_) * 3;
    for (int r = 0; r < count; ++r)
        std::memcpy(window_.data() + static_cast<std::size_t>(windowRows_ + r) * rowBytes,
                    rowPointers_[static_cast<std::size_t>(r)], rowBytes);
    windowRows_ += count;
    rowsDone_ += count;
    MakeReadyColumns();
}

void TTurnedRowFedResampler::MakeReadyColumns() {
    for (TTarget& target : targets_)
        while (target.next < target.order.size() &&
               target.lastRow[static_cast<std::size_t>(target.order[target.next])] < rowsDone_) {
            MakeColumn(target, target.order[target.next]);
            ++target.next;
        }
}

void TTurnedRowFedResampler::MakeColumn(TTarget& target, std::int32_t i) {
    // The column's sums are the vertical pass's over the window, with the taps in their own
    // order and each tap's source index moved to its row in the window.
    std::vector<TTapList> one{(*target.lists)[static_cast<std::size_t>(i)]};
    TTapList& list = one.front();
    for (std::size_t k = 0; k < list.Taps.size(); ++k) {
        std::int32_t& index = list.Taps[k].SourceIndex;
        if (static_cast<std::int32_t>(k) >= list.TapCount) {
            index = 0;  // room only, never summed
            continue;
        }
        index = (sides_.reverseRows ? height_ - 1 - index : index) - windowFirst_;
    }
    const auto rowBytes = static_cast<std::ptrdiff_t>(width_) * 3;
    std::uint8_t* out = sides_.reverseColumns ? column_.data() : target.work.ScanLine(i);
    PassesFor(level_).Vertical({window_.data(), rowBytes}, {out, rowBytes}, width_, one, 1);
    if (sides_.reverseColumns) {
        std::uint8_t* row = target.work.ScanLine(i);
        for (std::int32_t y = 0; y < width_; ++y)
            std::memcpy(row + static_cast<std::ptrdiff_t>(y) * 3,
                        column_.data() + static_cast<std::ptrdiff_t>(width_ - 1 - y) * 3, 3);
    }
}

TRgbBitmap TTurnedRowFedResampler::TakeWork(std::size_t k) {
    if (rowsDone_ != height_) throw std::logic_error("the row-fed source is not complete");
    return std::move(targets_.at(k).work);
}

void ResampleTransposedWork(const TRgbBitmap& work, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    // work is the turned image's horizontal pass with rows and columns swapped: its width
    // is the turned image's height, its height the target's width.
    CheckSourceAndSupport(work.Width(), work.Height(), Support);
    if (work.Height() != Dest.Width()) throw std::invalid_argument("work and destination sizes differ");
    try {
        const std::int32_t height = Dest.Height();
        const TAxisFilter axis = MakeAxisFilter(AxisScaleFactor(work.Width(), height), Support, height);
        const auto lists = SharedTapLists(work.Width(), height, axis, Kernel, Support);
        // The whole-image pass reaches two rows of its work bitmap and of Dest by index.
        if (work.Width() < 2 || height < 2) throw EInvalidGraphicOperation(kScanLineOutOfRange);
        // Each row of work, summed along it, gives one column of Dest.
        TRgbBitmap columns(height, work.Height(), TPixelInit::Unspecified);
        PassesFor(BestSimdLevel()).Horizontal(work, *lists, columns, ThreadsFor(work, columns));
        for (std::int32_t y = 0; y < height; ++y) {
            std::uint8_t* out = Dest.ScanLine(y);
            for (std::int32_t x = 0; x < Dest.Width(); ++x)
                std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 3,
                            columns.ScanLine(x) + static_cast<std::ptrdiff_t>(y) * 3, 3);
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kOutOfMemory);
    }
}

}  // namespace galerie
