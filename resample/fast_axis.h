// The taps of one axis laid out for the fast passes: every list padded to the same
// length, and a mark for each list whose sums a fused multiply-add in float reproduces
// bit for bit (see fast_axis.cpp for the argument).
#pragma once

#include <cstdint>
#include <vector>

#include "resample/tap_list.h"

namespace galerie {

struct TFastAxis {
    std::int32_t Length = 0;           // taps per list after padding
    std::vector<std::int32_t> Index;   // list i's taps at [i * Length, (i + 1) * Length)
    std::vector<float> Weight;         // padding taps have weight +0 and a valid index
    std::vector<std::uint8_t> Fused;   // 1: fused float sums equal the long double ones
};

// True when, for every 8-bit value, the float sums of list computed as
// sum = fma(value, weight, sum) equal sum = float(long double sum + value * weight).
bool FusedSumsAreExact(const TTapList& list);

TFastAxis MakeFastAxis(const std::vector<TTapList>& lists);

}  // namespace galerie
