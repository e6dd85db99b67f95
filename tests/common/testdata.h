// Where the shared test photographs are: $GALERIE_TESTDATA, else the folder beside the
// checkout that the build recorded, else the workplace's shared folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace galerie::test {

inline std::string TestDataDir() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("GALERIE_TESTDATA"); env && fs::is_directory(env)) return env;
#ifdef GALERIE_TESTDATA_DIR
    if (fs::is_directory(GALERIE_TESTDATA_DIR)) return GALERIE_TESTDATA_DIR;
#endif
    if (fs::is_directory("/work/shared/testdata")) return "/work/shared/testdata";
    return {};
}

// Full path of a photograph under the test data folder, e.g. "camera-le/olympus_c960.jpg".
inline std::string TestPhoto(const std::string& relative) { return TestDataDir() + "/" + relative; }

}  // namespace galerie::test
