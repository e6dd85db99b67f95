// The named filters: each kernel with its display name and the support to pass to
// ResampleBitmap with it. A new filter is one new row in filter_catalogue.cpp.
#pragma once

#include <array>

#include "resample/filter_kernel.h"

namespace galerie {

struct TNamedFilter {
    const char* Name;
    TFilterKernel Kernel;
    float Support;
};

extern const std::array<TNamedFilter, 7> FilterCatalogue;

}  // namespace galerie
