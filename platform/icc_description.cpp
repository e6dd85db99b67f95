#include "platform/icc_description.h"

#include <lcms2.h>

#include <memory>

namespace galerie {

namespace {

struct TProfileCloser {
    void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};

// A description longer than this says nothing more a user reads on one line.
constexpr cmsUInt32Number kMaxDescription = 1024;

}  // namespace

std::string IccProfileDescription(const std::vector<std::uint8_t>& profile) {
    if (profile.empty()) return {};
    const std::unique_ptr<void, TProfileCloser> opened(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!opened) return {};
    char text[kMaxDescription] = {};
    const cmsUInt32Number length =
        cmsGetProfileInfoASCII(opened.get(), cmsInfoDescription, "en", "US", text, kMaxDescription);
    if (length == 0) return {};
    std::string description(text);  // lcms ends it within the buffer
    for (char& c : description)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return description;
}

}  // namespace galerie
