// An image's name taken apart: the image folder and prefix it was made under, the list
// position and the ending, when ImageStem and an output's ending give exactly that name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace galerie {

struct TImageName {
    std::string pattern;  // the folder (with its "/") and the prefix
    int position = 0;     // from 1
    std::string ending;   // the nameSuffix of one of kOutputImages
};

// How many digits `stem` ends with: the list position of an image name is the run of
// digits just before its ending.
std::size_t TrailingDigits(std::string_view stem);

// Nothing for a name the program would not give an image (fewer than three digits, a
// number ImageStem would write otherwise, another ending). Of a prefix that ends in
// digits the longest run of digits is taken for the position.
std::optional<TImageName> ParseImageName(const std::string& name);

}  // namespace galerie
