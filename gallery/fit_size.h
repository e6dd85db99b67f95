// The size a photograph is scaled to: the longer side meets its limit.
#pragma once

#include <cstdint>

namespace galerie {

struct TTargetSize {
    std::int64_t Width;
    std::int64_t Height;
};

// Scale s = heightLimit / H when H > W, else widthLimit / W (formed in extended precision,
// held as a 64-bit double); each side W * s, H * s rounded to nearest, halves to even.
// Without `enlarge`, a scale above 1 keeps the photograph's own size instead.
TTargetSize FitTargetSize(std::int32_t width, std::int32_t height, double heightLimit, double widthLimit,
                          bool enlarge = true);

}  // namespace galerie
