#include "platform/nclx_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace galerie {

namespace {

struct TProfileCloser {
    void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};
struct TCurveFree {
    void operator()(cmsToneCurve* curve) const noexcept { cmsFreeToneCurve(curve); }
};

constexpr int kUnspecified = 2;
constexpr int kBt709Primaries = 1;
constexpr int kSrgbTransfer = 13;

// Colour primaries (H.273 table 2) with chromaticities for a display: not 10 (CIE XYZ,
// whose "primaries" are no colours) nor the reserved ones.
constexpr std::array<int, 11> kUsablePrimaries = {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 22};

// A display's curve from coded value to linear light: Little CMS's parametric type 4,
// Y = (aX + b)^g for X >= d and Y = cX below, or a plain gamma (type 1).
struct TCurve {
    int type;
    std::array<double, 5> parameters;
};

// The curve inverts the transfer that H.273 defines from linear light to the coded value.
std::optional<TCurve> CurveFor(int transfer) {
    switch (transfer) {
        case 2:
        case 13:  // IEC 61966-2-1 (sRGB)
            return TCurve{4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}};
        case 1:   // BT.709
        case 6:   // BT.601
        case 14:  // BT.2020, 10 and 12 bits: BT.709's curve at 8 bits
        case 15: return TCurve{4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 4.5 * 0.018}};
        case 7:  // SMPTE 240M
            return TCurve{4, {1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 4.0 * 0.0228}};
        case 4: return TCurve{1, {2.2}};  // BT.470 System M
        case 5: return TCurve{1, {2.8}};  // BT.470 System B, G
        case 8: return TCurve{1, {1.0}};  // linear
        default: return std::nullopt;
    }
}

bool IsChromaticity(const TChromaticity& c) { return c.x > 0 && c.y > 0 && c.x + c.y <= 1; }

TNclxProfile Unusable(std::string why) { return {{}, std::move(why)}; }

std::string Named(const char* what, int code) {
    return code < 0 ? std::string("reserved ") + what : what + (" " + std::to_string(code));
}

TNclxProfile MakeProfile(const TNclxColours& colours) {
    const std::optional<TCurve> curve = CurveFor(colours.transfer);
    if (!curve) return Unusable(Named("transfer characteristics", colours.transfer) + " are not supported");
    const std::array<TChromaticity, 4> points = {colours.red, colours.green, colours.blue, colours.white};
    if (std::find(kUsablePrimaries.begin(), kUsablePrimaries.end(), colours.primaries) == kUsablePrimaries.end() ||
        !std::all_of(points.begin(), points.end(), IsChromaticity))
        return Unusable(Named("colour primaries", colours.primaries) + " are not supported");

    const std::unique_ptr<cmsToneCurve, TCurveFree> tone(
        cmsBuildParametricToneCurve(nullptr, curve->type, curve->parameters.data()));
    if (!tone) return Unusable("no tone curve can be made for the transfer characteristics");
    const cmsCIExyY white = {colours.white.x, colours.white.y, 1.0};
    const cmsCIExyYTRIPLE primaries = {{colours.red.x, colours.red.y, 1.0},
                                       {colours.green.x, colours.green.y, 1.0},
                                       {colours.blue.x, colours.blue.y, 1.0}};
    cmsToneCurve* curves[3] = {tone.get(), tone.get(), tone.get()};
    const std::unique_ptr<void, TProfileCloser> profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return Unusable("no profile can be made of the colour primaries");
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return Unusable("the profile cannot be written");
    bytes.resize(size);
    return {std::move(bytes), {}};
}

// Profiles made so far: a profile's header holds the time it was made, and the same
// colours must give the same bytes, which the conversions are cached by. Bounded, although
// libheif gives one set of chromaticities per code point.
constexpr std::size_t kMaxCachedProfiles = 256;

using TColoursKey = std::tuple<int, int, double, double, double, double, double, double, double, double>;

struct TProfileCache {
    std::mutex mutex;
    std::map<TColoursKey, TNclxProfile> profiles;
};

TProfileCache& Cache() {
    static TProfileCache cache;
    return cache;
}

}  // namespace

TNclxProfile NclxIccProfile(const TNclxColours& colours) {
    const bool srgbPrimaries = colours.primaries == kBt709Primaries || colours.primaries == kUnspecified;
    const bool srgbTransfer = colours.transfer == kSrgbTransfer || colours.transfer == kUnspecified;
    if (srgbPrimaries && srgbTransfer) return {};

    const TColoursKey key{colours.primaries, colours.transfer, colours.red.x,  colours.red.y,   colours.green.x,
                          colours.green.y,   colours.blue.x,   colours.blue.y, colours.white.x, colours.white.y};
    TProfileCache& cache = Cache();
    const std::lock_guard lock(cache.mutex);
    if (const auto found = cache.profiles.find(key); found != cache.profiles.end()) return found->second;
    if (cache.profiles.size() >= kMaxCachedProfiles) cache.profiles.clear();
    return cache.profiles.emplace(key, MakeProfile(colours)).first->second;
}

}  // namespace galerie
