// The size a photograph is scaled to: the longer side meets its limit; a twice-sized
// preview of a photograph wider than 3:2 is as tall as a 3:2 one's.
#pragma once

#include <cstdint>

#include "gallery/gallery_defaults.h"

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

// A preview at twice the limits: FitTargetSize, except for a photograph wider than 3:2,
// which the page's grid shows as tall as its neighbours in a wider cell. Its height goes
// to widthLimit * 2 / 3, the height of a 3:2 one, as long as its width stays within
// kWidePreviewWidths * widthLimit and the resampler's largest side; so no such preview is
// coarser in its row than a 3:2 one. The scale s (formed in extended precision, held as a
// 64-bit double) never falls below FitTargetSize's, and without `enlarge` a scale above 1
// keeps the photograph's own size.
TTargetSize Preview2xTargetSize(std::int32_t width, std::int32_t height, double heightLimit, double widthLimit,
                                bool enlarge = true);

// The grid's widest cell is a whole row: at most 1384 CSS pixels, which twelve twice-sized
// widths of the default 120-pixel preview (2880 pixels) cover at two pixels per CSS pixel.
inline constexpr int kWidePreviewWidths = 12;

// The size of one kind of output image: Preview2xTargetSize for the twice-sized preview,
// FitTargetSize for the others. The limits are the ones the kind is made with (scaled).
TTargetSize OutputTargetSize(TOutputKind kind, std::int32_t width, std::int32_t height, double heightLimit,
                             double widthLimit, bool enlarge);

}  // namespace galerie
