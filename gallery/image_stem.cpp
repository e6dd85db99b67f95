/*
 * Gives conversion and page the same file stem.
 */
#include <string>

#include "gallery/gallery.h"

namespace galerie {

std::string ImageStem(const std::string& prefix, int k) {
    // 7 becomes 007, 1234 stays whole.
    const char* zeros = k < 10 ? "00" : (k < 100 ? "0" : "");
    return prefix + zeros + std::to_string(k);
}

}  // namespace galerie
