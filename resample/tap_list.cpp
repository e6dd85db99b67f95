#include "resample/tap_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

#include "platform/errors.h"
#include "resample/resample.h"

namespace galerie {

float AxisScaleFactor(std::int32_t n, std::int32_t d) {
    if (n == 1) return static_cast<float>(static_cast<long double>(d) / n);
    return static_cast<float>((static_cast<long double>(d) - 1) / (static_cast<long double>(n) - 1));
}

TAxisFilter MakeAxisFilter(float s, float support, std::int32_t d) {
    TAxisFilter axis{s, support, 1.0f, 0};
    if (s < 1.0f) {
        // Raised explicitly: floating-point traps are masked, so the division would
        // otherwise go on silently with an infinite half-width.
        if (s == 0.0f) throw EMathError(kDivisionByZero);
        axis.HalfWidth = static_cast<float>(static_cast<long double>(support) / s);
        axis.Stretch = static_cast<float>(1.0L / s);
    }
    if (d < 1) return axis;  // no lists; w may be negative here and is never used
    // Every list's window spans at most 2w + 3 positions; check the whole axis before any
    // number is narrowed to 32 bits or any storage is taken.
    const long double window = 2.0L * axis.HalfWidth + 3.0L;
    if (!(window * d <= static_cast<long double>(kMaxAxisTaps))) throw EOutOfResources(kFilterWindowTooLarge);
    axis.Capacity = static_cast<std::int32_t>(std::trunc(axis.HalfWidth * 2.0L + 1.0L));
    return axis;
}

float DestinationCentre(std::int32_t i, float s) { return static_cast<float>(static_cast<long double>(i) / s); }

std::int32_t ReflectIndex(std::int64_t j, std::int32_t n) {
    // Mirrors at position 0 (on the first pixel) and at n - 1/2 (half a pixel past the
    // last). Two mirrors repeat the source with period 2n - 1, so positions that one
    // reflection leaves outside are reflected again until inside; where one reflection
    // suffices this gives the same pixel: -j below 0, 2n - 1 - j at or past n.
    const std::int64_t period = 2 * static_cast<std::int64_t>(n) - 1;
    const std::int64_t m = ((j % period) + period) % period;
    return static_cast<std::int32_t>(m < n ? m : period - m);
}

std::vector<TTapList> BuildTapLists(std::int32_t n, std::int32_t d, const TAxisFilter& axis, TFilterKernel kernel) {
    if (n < 1) throw EInvalidGraphicOperation(kSourceTooSmall);
    std::vector<TTapList> lists(static_cast<std::size_t>(std::max(d, 0)));
    const float s = axis.ScaleFactor;
    const float w = axis.HalfWidth;
    const float t = axis.Stretch;
    for (std::int32_t i = 0; i < d; ++i) {
        TTapList& list = lists[static_cast<std::size_t>(i)];
        const float c = DestinationCentre(i, s);
        const auto left = static_cast<std::int64_t>(std::floor(static_cast<long double>(c) - w));
        const auto right = static_cast<std::int64_t>(std::ceil(static_cast<long double>(c) + w));
        // Room for the capacity, or for the whole window when rounding at its ends lets
        // more than capacity weights through: no list is ever written past its room.
        const std::int64_t window = std::max<std::int64_t>(right - left + 1, 0);
        list.Taps.resize(static_cast<std::size_t>(std::max<std::int64_t>(axis.Capacity, window)));
        for (std::int64_t j = left; j <= right; ++j) {
            float weight;
            if (s >= 1.0f) {
                weight = kernel(static_cast<float>(static_cast<long double>(c) - j));
            } else {
                const float x = static_cast<float>((static_cast<long double>(c) - j) / t);
                weight = static_cast<float>(static_cast<long double>(kernel(x)) / t);
            }
            if (weight == 0.0f) continue;
            list.Taps[static_cast<std::size_t>(list.TapCount++)] = {ReflectIndex(j, n), weight};
        }
    }
    return lists;
}

namespace {

struct TKeptAxis {
    std::int32_t n;
    std::int32_t d;
    TFilterKernel kernel;
    std::uint32_t supportBits;  // the support's bits: -0 and 0 or two NaNs are not mixed up
    std::int64_t taps;
    std::shared_ptr<const std::vector<TTapList>> lists;
};

struct TKeptAxes {
    std::mutex mutex;
    int keepers = 0;
    std::int64_t taps = 0;
    // The longest unused first. A vector, not a deque: an empty deque allocates, and the
    // keeper's destructor needs an empty one to take the axes out of the lock.
    std::vector<TKeptAxis> axes;
};

TKeptAxes& Kept() {
    static TKeptAxes kept;
    return kept;
}

std::int64_t TapsOf(const std::vector<TTapList>& lists) {
    std::int64_t taps = 0;
    for (const TTapList& list : lists) taps += static_cast<std::int64_t>(list.Taps.size());
    return taps;
}

}  // namespace

std::shared_ptr<const std::vector<TTapList>> SharedTapLists(std::int32_t n, std::int32_t d, const TAxisFilter& axis,
                                                            TFilterKernel kernel, float support) {
    TKeptAxes& kept = Kept();
    const auto supportBits = std::bit_cast<std::uint32_t>(support);
    {
        const std::lock_guard lock(kept.mutex);
        for (auto a = kept.axes.begin(); a != kept.axes.end(); ++a) {
            if (a->n == n && a->d == d && a->kernel == kernel && a->supportBits == supportBits) {
                // The axis just used goes last, so the sizes a run keeps meeting stay kept.
                TKeptAxis used = std::move(*a);
                kept.axes.erase(a);
                kept.axes.push_back(std::move(used));
                return kept.axes.back().lists;
            }
        }
    }
    // Built outside the lock; two threads that miss together both build, and both keep.
    auto lists = std::make_shared<const std::vector<TTapList>>(BuildTapLists(n, d, axis, kernel));
    const std::int64_t taps = TapsOf(*lists);
    std::vector<TKeptAxis> evicted;  // released after the lock
    const std::lock_guard lock(kept.mutex);
    if (kept.keepers > 0 && taps <= kMaxKeptTaps) {
        while (!kept.axes.empty() && (kept.axes.size() >= kMaxKeptAxes || kept.taps + taps > kMaxKeptTaps)) {
            kept.taps -= kept.axes.front().taps;
            evicted.push_back(std::move(kept.axes.front()));
            kept.axes.erase(kept.axes.begin());
        }
        kept.axes.push_back({n, d, kernel, supportBits, taps, lists});
        kept.taps += taps;
    }
    return lists;
}

TKeepTapLists::TKeepTapLists() noexcept {
    TKeptAxes& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    ++kept.keepers;
}

TKeepTapLists::~TKeepTapLists() {
    TKeptAxes& kept = Kept();
    std::vector<TKeptAxis> released;  // destroyed after the lock; empty, it holds no memory
    const std::lock_guard lock(kept.mutex);
    if (--kept.keepers == 0) {
        released.swap(kept.axes);
        kept.taps = 0;
    }
}

}  // namespace galerie
