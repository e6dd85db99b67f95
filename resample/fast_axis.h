// The taps of one axis laid out for the fast passes: every list padded to the same
// length, and for each list the way its float sums may be formed so that they equal the
// long double ones bit for bit (see fast_axis.cpp for the argument).
#pragma once

#include <cstdint>
#include <vector>

#include "resample/tap_list.h"
#include "resample/two_pass.h"

namespace galerie {

enum class TSumForm : std::uint8_t {
    Fused,       // one fused multiply-add in float per tap, for every input
    Checked,     // the same, with a check before each tap that rules out the one case
                 // where it could differ; a sum that fails the check is redone in long double
    LongDouble,  // the long double code only
};

struct TFastAxis {
    std::int32_t Length = 0;          // taps per list after padding
    std::vector<std::int32_t> Index;  // list i's taps at [i * Length, (i + 1) * Length)
    std::vector<float> Weight;        // padding taps have weight +0 and a valid index
    std::vector<float> Threshold;     // per tap: a sum so far below it (and not 0) fails the check
    std::vector<TSumForm> Form;       // per list
};

// True when, for every 8-bit value, the float sums of list computed as
// sum = fma(value, weight, sum) equal sum = float(long double sum + value * weight).
bool FusedSumsAreExact(const TTapList& list);

// The form a list's sums may take.
TSumForm SumFormOf(const TTapList& list);

// The check of TSumForm::Checked before a tap of weight w: a sum so far that is not 0 and
// lies below this in magnitude may round differently once fused.
float CheckThreshold(float weight);

TFastAxis MakeFastAxis(const std::vector<TTapList>& lists);

// The vertical taps with the work row each one reads, worked out once before the threads
// start, so that the pass itself needs no memory and cannot fail halfway through Dest.
struct TVerticalAxis {
    TFastAxis taps;
    std::vector<const std::uint8_t*> rows;  // rows[j * taps.Length + k]: the row of tap k of list j
};

TVerticalAxis MakeVerticalAxis(const std::vector<TTapList>& lists, TRowWalk work);

}  // namespace galerie
