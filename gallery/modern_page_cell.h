// A photograph's cell on the modern theme's page: a real link to the display image around
// a preview that states its size, so the page keeps its layout while previews arrive and
// works without script.
#pragma once

#include <optional>
#include <string>

#include "platform/jpeg_frame_size.h"

namespace galerie {

struct TModernCell {
    std::string displayFolder, previewFolder, stem;
    int number = 0;                         // the photograph's place on the page, from 1
    int count = 0;                          // photographs on the page
    std::optional<TFrameSize> previewSize;  // left out of the markup when unknown
    std::string dateTime;                   // the EXIF DateTime when dates are shown, else empty
    bool lazy = false;                      // below the first row: loaded when scrolled near
    // The preview at twice the limits, offered where it holds more pixels than the other.
    bool preview2x = false;
};

// Day.month.year of an EXIF DateTime ("YYYY:MM:DD ..."), characters taken by position;
// empty when it would have no caption (10 characters or fewer).
std::string ShortDate(const std::string& dateTime);

// Width / height rounded to hundredths, as CSS reads a number: "1.33", ".75", "2"; empty
// when it rounds to 0 or a side is not positive.
std::string AspectRatioText(const TFrameSize& size);

// The cell's content: a link carrying the preview's proportions (--r, for the theme's
// grid) around the preview with width, height, alt ("Fotografie 3 z 300" and the short
// date), lazy loading when asked and asynchronous decoding, then the short date as its
// caption. With preview2x the preview offers its twice-sized image for a screen of two or
// more pixels per CSS pixel (srcset), and the theme's viewer takes the display image's
// beside it by name. Addresses are URL paths (page_address.h), written unquoted; every
// text is HTML-escaped.
std::string ModernPhotoCell(const TModernCell& cell);

}  // namespace galerie
