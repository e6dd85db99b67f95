#include "platform/srgb_conversion.h"

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace galerie {

namespace {

struct TProfileCloser {
    void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

// Decoded grey rows hold three equal bytes a pixel: the first is read, the other two are
// carried as extra channels, so that the rows convert in place.
constexpr cmsUInt32Number kGreyInThreeBytes = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

// The colourants are stored as s15.16 numbers adapted to D50: profiles of sRGB from
// different makers differ in their last digits.
constexpr double kColourantTolerance = 0.002;
// Tone curves are tables in some profiles, formulas in others: half a step of 8 bits.
constexpr double kCurveTolerance = 0.5 / 255.0;
constexpr int kCurveSamples = 256;

bool NearXYZ(const cmsCIEXYZ* a, const cmsCIEXYZ* b) {
    return a != nullptr && b != nullptr && std::abs(a->X - b->X) <= kColourantTolerance &&
           std::abs(a->Y - b->Y) <= kColourantTolerance && std::abs(a->Z - b->Z) <= kColourantTolerance;
}

bool NearCurve(const cmsToneCurve* a, const cmsToneCurve* b) {
    if (a == nullptr || b == nullptr) return false;
    for (int i = 0; i < kCurveSamples; ++i) {
        const float x = static_cast<float>(i) / (kCurveSamples - 1);
        if (std::abs(cmsEvalToneCurveFloat(a, x) - cmsEvalToneCurveFloat(b, x)) > kCurveTolerance) return false;
    }
    return true;
}

// True when the profile is a matrix-and-curves RGB profile with sRGB's colourants and tone
// curves: converting through it would only give the numbers back, rounded.
bool IsSrgb(cmsHPROFILE profile) {
    if (cmsGetColorSpace(profile) != cmsSigRgbData) return false;
    // A table-based profile is used through its tables, whatever its matrix says.
    if (cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigAToB1Tag)) return false;
    const TProfile srgb(cmsCreate_sRGBProfile());
    if (!srgb) return false;
    for (const auto& [colourant, curve] :
         {std::pair{cmsSigRedColorantTag, cmsSigRedTRCTag}, std::pair{cmsSigGreenColorantTag, cmsSigGreenTRCTag},
          std::pair{cmsSigBlueColorantTag, cmsSigBlueTRCTag}}) {
        if (!NearXYZ(static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colourant)),
                     static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), colourant))) ||
            !NearCurve(static_cast<const cmsToneCurve*>(cmsReadTag(profile, curve)),
                       static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), curve))))
            return false;
    }
    return true;
}

TSrgbChoice Unusable(std::string why) { return {nullptr, std::move(why)}; }

// Colours spread over the whole cube by a multiplicative hash, on which a faster form must
// give the transform's bytes before it is used. The tests hold the form to the library over
// every colour; this guards a profile or a library version they did not see, for about a
// millisecond per profile.
constexpr std::uint32_t kSampleColours = 1U << 16;

bool SameBytesOnSample(const TMatrixShaperRows& rows, cmsHTRANSFORM transform) {
    std::vector<std::uint8_t> sample(std::size_t{kSampleColours} * 3), expected(sample.size());
    for (std::uint32_t i = 0; i < kSampleColours; ++i) {
        const std::uint32_t colour = (i * 2654435761U) >> 8;
        for (int c = 0; c < 3; ++c) sample[std::size_t{i} * 3 + c] = static_cast<std::uint8_t>(colour >> (8 * c));
    }
    cmsDoTransform(transform, sample.data(), expected.data(), kSampleColours);
    rows.ConvertRow(sample.data(), static_cast<std::int32_t>(kSampleColours));
    return sample == expected;
}

TSrgbChoice MakeChoice(const std::vector<std::uint8_t>& bytes, TDecodedColours colours) {
    // The transform is made in a context of its own that watches it for its faster form.
    auto context = std::make_unique<TWatchedLcmsContext>();
    const auto ctx = static_cast<cmsContext>(context->Context());
    const TProfile profile(cmsOpenProfileFromMemTHR(ctx, bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile) return Unusable("the profile cannot be read");
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    cmsUInt32Number inputFormat = TYPE_BGR_8;
    if (colours == TDecodedColours::Cmyk) {
        if (space != cmsSigCmykData) return Unusable("the profile is not a CMYK profile");
        inputFormat = TYPE_CMYK_8;
    } else if (space == cmsSigGrayData && colours == TDecodedColours::Grey) {
        inputFormat = kGreyInThreeBytes;
    } else if (space != cmsSigRgbData) {
        return Unusable(colours == TDecodedColours::Grey ? "the profile is neither RGB nor grey"
                                                         : "the profile is not an RGB profile");
    }
    if (IsSrgb(profile.get())) return {};
    const TProfile srgb(cmsCreate_sRGBProfileTHR(ctx));
    if (!srgb) return Unusable("no sRGB profile could be made");
    // Without the cache of the last pixel: a photograph's neighbours seldom repeat exactly,
    // and comparing each pixel with the last cost more than it saved (the results are the same).
    cmsHTRANSFORM transform =
        cmsCreateTransformTHR(ctx, profile.get(), inputFormat, srgb.get(), TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                              cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    if (transform == nullptr) return Unusable("no conversion to sRGB can be made from the profile");
    std::unique_ptr<const TMatrixShaperRows> rows = context->TakeRows();
    // Only rows of three channels convert through it (grey rows carry two extra bytes).
    if (rows && (colours != TDecodedColours::Rgb || !SameBytesOnSample(*rows, transform))) rows.reset();
    return {std::make_shared<const TSrgbConversion>(std::move(context), transform, colours, std::move(rows)), {}};
}

// The choices made so far, by profile. Bounded: a run over photographs with many distinct
// large profiles drops the kept ones rather than grow.
constexpr std::size_t kMaxCachedProfileBytes = std::size_t{16} << 20;

struct TChoiceCache {
    std::mutex mutex;
    std::map<std::pair<std::vector<std::uint8_t>, TDecodedColours>, TSrgbChoice> choices;
    std::size_t bytes = 0;
};

TChoiceCache& Cache() {
    static TChoiceCache cache;
    return cache;
}

}  // namespace

TSrgbConversion::TSrgbConversion(std::unique_ptr<TWatchedLcmsContext> context, void* transform, TDecodedColours input,
                                 std::unique_ptr<const TMatrixShaperRows> rows)
    : context_(std::move(context)), transform_(transform), input_(input), rows_(std::move(rows)) {}

TSrgbConversion::~TSrgbConversion() { cmsDeleteTransform(transform_); }

void TSrgbConversion::ConvertRow(std::uint8_t* row, std::int32_t width) const noexcept {
    if (width <= 0) return;
    if (rows_)
        rows_->ConvertRow(row, width);
    else
        cmsDoTransform(transform_, row, row, static_cast<cmsUInt32Number>(width));
}

void TSrgbConversion::ConvertCmykRow(const std::uint8_t* cmyk, std::uint8_t* bgr, std::int32_t width) const noexcept {
    if (width > 0) cmsDoTransform(transform_, cmyk, bgr, static_cast<cmsUInt32Number>(width));
}

TSrgbChoice SrgbConversionFor(const std::vector<std::uint8_t>& profile, TDecodedColours colours) {
    TChoiceCache& cache = Cache();
    auto key = std::make_pair(profile, colours);
    {
        const std::lock_guard lock(cache.mutex);
        if (const auto found = cache.choices.find(key); found != cache.choices.end()) return found->second;
    }
    // Made outside the lock: two threads meeting a new profile at once both make it, and
    // the first one kept serves from then on.
    TSrgbChoice choice = MakeChoice(profile, colours);
    const std::lock_guard lock(cache.mutex);
    if (profile.size() > kMaxCachedProfileBytes) return choice;
    if (cache.bytes + profile.size() > kMaxCachedProfileBytes) {
        cache.choices.clear();
        cache.bytes = 0;
    }
    const auto [kept, inserted] = cache.choices.emplace(std::move(key), std::move(choice));
    if (inserted) cache.bytes += profile.size();
    return kept->second;
}

}  // namespace galerie
