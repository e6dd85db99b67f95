// JPEG files of other colour spaces than RGB, written in the test with libjpeg: CMYK and
// YCCK (with or without Adobe's marker and its inverted inks), greyscale, each with an
// optional ICC profile; and a CMYK profile built in code with Little CMS.
#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "common/colour_profiles.h"

namespace galerie::test {

struct SamplesJpeg {
    int width = 0, height = 0;
    J_COLOR_SPACE samples = JCS_CMYK;  // what `bytes` holds: JCS_CMYK (4 a pixel) or JCS_GRAYSCALE (1)
    J_COLOR_SPACE stored = JCS_CMYK;   // how the file stores it: JCS_CMYK, JCS_YCCK, JCS_GRAYSCALE
    bool adobeMarker = true;           // APP14 "Adobe"; YCCK needs it to be told from CMYK
    std::vector<std::uint8_t> bytes;   // row after row, as the file's decoder will give them back
    std::vector<std::uint8_t> profile;
};

// Encodes at quality 95. With Adobe's marker the inks are written inverted (0 for full ink),
// as Adobe's programs write them; without it as they are.
inline std::vector<std::uint8_t> EncodeSamples(const SamplesJpeg& s) {
    const int components = s.samples == JCS_CMYK ? 4 : 1;
    if (s.bytes.size() != static_cast<std::size_t>(s.width) * s.height * components)
        throw std::invalid_argument("samples do not fill the picture");
    std::vector<std::uint8_t> written = s.bytes;
    if (s.samples == JCS_CMYK && s.adobeMarker)
        for (std::uint8_t& v : written) v = static_cast<std::uint8_t>(255 - v);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(s.width);
    cinfo.image_height = static_cast<JDIMENSION>(s.height);
    cinfo.input_components = components;
    cinfo.in_color_space = s.samples;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, s.stored);
    cinfo.write_Adobe_marker = s.adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!s.profile.empty())
        jpeg_write_icc_profile(&cinfo, s.profile.data(), static_cast<unsigned int>(s.profile.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = written.data() + static_cast<std::size_t>(cinfo.next_scanline) * s.width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> file(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return file;
}

// A press that prints each ink as the plain complement of a primary on white paper: cyan
// takes red away, magenta green, yellow blue, black all three, the result read as sRGB.
// Far enough from a real press's profile that a test tells the two apart.
inline Profile PlainInksCmykProfile() {
    const Profile srgb = SrgbProfile();
    const Profile lab(cmsCreateLab4Profile(nullptr));
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (toLab == nullptr) throw std::runtime_error("no transform to Lab");
    const auto sampler = [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
        const double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
        cmsCIELab colour;
        cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &colour, 1);
        cmsFloat2LabEncoded(out, &colour);
        return TRUE;
    };
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, sampler, toLab, 0);
    cmsDeleteTransform(toLab);
    // A table alone is no tag a profile can store: identity curves go before and after it.
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    Profile profile(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigInputClass);
    cmsSetColorSpace(profile.get(), cmsSigCmykData);
    cmsSetPCS(profile.get(), cmsSigLabData);
    cmsWriteTag(profile.get(), cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", "Plain inks");
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, name);
    cmsMLUfree(name);
    cmsPipelineFree(pipeline);
    return profile;
}

// The Lab colour (D50) of one pixel in the profile's space, given in Little CMS's `format`.
inline cmsCIELab LabOfSample(cmsHPROFILE profile, cmsUInt32Number format, const std::uint8_t* sample) {
    const Profile lab(cmsCreateLab4Profile(nullptr));
    cmsHTRANSFORM t = cmsCreateTransform(profile, format, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (t == nullptr) throw std::runtime_error("no transform to Lab");
    cmsCIELab result;
    cmsDoTransform(t, sample, &result, 1);
    cmsDeleteTransform(t);
    return result;
}

// Little CMS's own conversion of one pixel to sRGB (R, G, B), relative colorimetric with
// black-point compensation.
inline std::array<std::uint8_t, 3> LcmsSrgbOfSample(cmsHPROFILE profile, cmsUInt32Number format,
                                                    const std::uint8_t* sample) {
    const Profile srgb = SrgbProfile();
    cmsHTRANSFORM t = cmsCreateTransform(profile, format, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION);
    if (t == nullptr) throw std::runtime_error("no transform to sRGB");
    std::array<std::uint8_t, 3> out{};
    cmsDoTransform(t, sample, out.data(), 1);
    cmsDeleteTransform(t);
    return out;
}

}  // namespace galerie::test
