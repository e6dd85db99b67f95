/*
 * Splits an image name from its end: first the ending, then the run of digits, and what remains is
 * the pattern. The parts are then put together again through ImageStem, and only an exact match is
 * accepted.
 */
#include "gallery/update/image_name.h"

#include <cctype>

#include "gallery/gallery.h"
#include "gallery/gallery_defaults.h"

namespace galerie {

std::size_t TrailingDigits(std::string_view stem) {
    std::size_t digits = 0;
    while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[stem.size() - 1 - digits]))) ++digits;
    return digits;
}

std::optional<TImageName> ParseImageName(const std::string& name) {
    for (const TOutputImage& image : kOutputImages) {
        const std::string ending(image.nameSuffix);
        // A name that is nothing but the ending has no stem and is passed over.
        if (name.size() <= ending.size() || !name.ends_with(ending)) continue;
        const std::string stem = name.substr(0, name.size() - ending.size());
        const std::size_t digits = TrailingDigits(stem);
        // Nine digits hold every list position an int can count.
        if (digits < 3 || digits > 9) continue;
        const std::string pattern = stem.substr(0, stem.size() - digits);
        const int position = std::stoi(stem.substr(pattern.size()));
        const std::string file = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
        const std::string folder = name.substr(0, name.size() - file.size());
        // The stem "a/b012" gives folder "a/", prefix "b" and position 12, and passes only if
        // ImageStem writes "b012" for them.
        if (position >= 1 && folder + ImageStem(pattern.substr(folder.size()), position) == stem)
            return TImageName{pattern, position, ending};
    }
    return std::nullopt;
}

}  // namespace galerie
