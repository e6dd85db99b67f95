// A gallery kept up to date with galerie-cli --update: photographs with telling names in a
// folder of their own, a cache folder for the source hashes, and the output folder's
// files compared byte for byte with those of a fresh full run.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "platform/files.h"

namespace galerie::test {

namespace fs = std::filesystem;

// Every file below a folder, by its path relative to the folder, with its bytes.
inline std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = SlurpText(entry.path());
    return files;
}

// Dates every file below a folder back to one moment. A rename keeps a file's date, so
// afterwards only the files written anew carry another.
inline constexpr std::time_t kOldDate = 1000000000;
inline void DateBack(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        const utimbuf old{kOldDate, kOldDate};
        if (entry.is_regular_file()) ::utime(entry.path().c_str(), &old);
    }
}
inline std::vector<std::string> WrittenAnewBelow(const std::string& folder, const std::string& ending) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        struct stat st {};
        if (entry.is_regular_file() && entry.path().string().ends_with(ending) &&
            ::stat(entry.path().c_str(), &st) == 0 && st.st_mtime != kOldDate)
            names.push_back(fs::relative(entry.path(), folder).string());
    }
    return names;
}

struct TUpdateCountsSeen {
    int converted = -1, reused = -1, deleted = -1;
};

// The numbers of the summary line "Převedeno fotografií: C, znovu použito: R, smazáno souborů: D."
inline TUpdateCountsSeen SummaryOf(const std::string& out) {
    static const std::regex line(R"(Převedeno fotografií: (\d+), znovu použito: (\d+), smazáno souborů: (\d+)\.)");
    std::smatch m;
    TUpdateCountsSeen seen;
    if (std::regex_search(out, m, line)) seen = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
    return seen;
}

class UpdateFixture : public ::testing::Test {
public:
    void SetUp() override {
        // The source hashes go to a cache of this test's own.
        ::setenv("XDG_CACHE_HOME", Cache().c_str(), 1);
        fs::create_directories(Photos());
        const int sizes[][2] = {{640, 480}, {480, 640}, {500, 500}, {720, 400}, {300, 450}};
        for (int i = 0; i < 5; ++i) {
            const std::string path = Photos() + "dovolena-u-more-" + std::to_string(i + 1) + ".jpg";
            WriteWholeFile(path, EncodeBaseline(PatternBitmap(sizes[i][0], sizes[i][1])));
            list.push_back(path);
        }
        // A camera photograph that stands on its side (EXIF orientation 6).
        const std::string turned = Photos() + "babicka-na-zahrade.jpg";
        fs::copy_file(TestPhoto("orientation/landscape_6.jpg"), turned);
        fs::permissions(turned, fs::perms::owner_write, fs::perm_options::add);
        list.push_back(turned);
    }

    std::string Photos() const { return dir.Slash() + "fotky-jany/"; }
    std::string Cache() const { return dir.Slash() + "cache"; }
    std::string Out() const { return dir.Slash() + "web/"; }

    // A new photograph that is not in the list yet.
    std::string NewPhoto(const std::string& name, int width, int height) const {
        const std::string path = Photos() + name;
        WriteWholeFile(path, EncodeBaseline(PatternBitmap(width, height)));
        return path;
    }

    TCliResult Run(const std::string& out, std::vector<std::string> args) const {
        std::vector<std::string> all = {"-o", out};
        all.insert(all.end(), options.begin(), options.end());
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), list.begin(), list.end());
        return RunCli(all, dir);
    }
    TCliResult Full() const { return Run(Out(), {}); }
    TCliResult Update(std::vector<std::string> more = {}) const {
        more.insert(more.begin(), "--update");
        return Run(Out(), more);
    }

    // The files that a fresh full run with the same arguments makes.
    std::map<std::string, std::string> FreshTree() const {
        const std::string fresh = dir.Slash() + "fresh-" + std::to_string(freshRuns_++) + "/";
        const TCliResult r = Run(fresh, {});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return FilesBelow(fresh);
    }

    TempDir dir;
    std::vector<std::string> list;     // the photographs in gallery order
    std::vector<std::string> options;  // settings given to every run

private:
    mutable int freshRuns_ = 0;
};

}  // namespace galerie::test
