// Types of the engine's own bookkeeping, shared by the files of gallery/ and needed by
// TGallery's private members. Not for the front ends: they use gallery.h.
#pragma once

#include <cstdint>
#include <vector>

#include "gallery/fit_size.h"
#include "gallery/gallery_settings.h"
#include "platform/rgb_bitmap.h"

namespace galerie {

// What the orientation stage does to the decoded photograph: nothing, one of the two
// quarter turns, or (when all the EXIF codes are followed) a mirror or the half turn.
enum class TOrientationTurn {
    None,
    Clockwise,         // code 6
    CounterClockwise,  // code 8
    Mirror,            // code 2: left and right swapped
    HalfTurn,          // code 3
    Flip,              // code 4: top and bottom swapped
    Transpose,         // code 5: mirrored along the diagonal from the top left
    Transverse,        // code 7: mirrored along the diagonal from the top right
};

// True for the turns that swap width and height.
bool SwapsSides(TOrientationTurn turn);

// The turn the orientation stage makes for an EXIF code under the two settings; the
// update's recipes ask it which photographs a change of either setting reaches.
TOrientationTurn TurnForOrientation(std::uint8_t code, bool rotateByExif, TOrientationMode mode);

// The decoded and turned source of the last preview conversion, kept for the display
// conversion of the same photograph that follows it, so that a photograph is decoded
// once per run. Valid only for the very same compressed bytes, the same turn and the same
// colour mode (the pixels were converted under it).
//
// When the preview was made with its rows fed to the resampler as they were decoded, the
// whole source was never in memory: what is kept instead is the horizontal pass of the
// turned source to the display image's width (displayWork.Width() x the turned height;
// with rows and columns swapped when the turn swaps the sides).
struct TDecodedSource {
    std::vector<std::uint8_t> compressed;
    TRgbBitmap bitmap;
    TRgbBitmap displayWork;
    TOrientationTurn turn = TOrientationTurn::None;
    TColourMode colourMode = TColourMode::Ignore;
    bool valid = false;
    void Clear() { *this = TDecodedSource(); }
};

// A display image's size limits, read ahead of its conversion.
struct TSizeLimits {
    double height;
    double width;
};

// How a preview is made from fed rows: the turn they are fed for, and the sizes of the
// preview and of the display image that follows it.
struct TRowFedPlan {
    TOrientationTurn turn;
    TTargetSize preview;
    TTargetSize display;
};

}  // namespace galerie
