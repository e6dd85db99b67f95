// The system's CMYK profile: read from the file the package installs, and a clear error
// naming the file and the package when it is not there or not a profile's size.
#include "platform/default_cmyk_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

TEST(DefaultCmykProfile, TheInstalledFileIsACmykProfile) {
    const std::vector<std::uint8_t> bytes = DefaultCmykProfile();
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
    cmsCloseProfile(profile);
}

TEST(DefaultCmykProfile, AFileThatCannotServeNamesItselfAndItsPackage) {
    test::TempDir dir;
    WriteWholeFile(dir.File("empty.icc"), {});
    ForceDirectories(dir.File("folder.icc"));
    const struct {
        const char* name;
        std::string path;
        const char* why;
    } cases[] = {
        {"missing", dir.File("missing.icc"), "cannot be read"},
        {"empty", dir.File("empty.icc"), "has no profile's size"},
        {"a folder", dir.File("folder.icc"), "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DefaultCmykProfile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with("No CMYK colour profile for a CMYK photograph without one: \"" + c.path +
                                            "\" (from the package libgs-common) " + c.why))
                << message;
        }
    }
}

}  // namespace
}  // namespace galerie
