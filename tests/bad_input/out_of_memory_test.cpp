// Allocation failure in a real galerie-cli process, under an address-space limit: the run
// (an update too, and with a large source hash cache) ends with "Out of memory." (and its
// Czech reason) and exit status 1 wherever the allocation failed, never with an abort or
// another text. AddressSanitizer reserves terabytes of address space at start, so these
// tests skip in the sanitizer build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "fuzz/jpeg_samples.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/source_hash_cache.h"
#include "platform/files.h"

namespace galerie {
namespace {

constexpr rlim_t kMiB = 1024 * 1024;

const std::string kOutOfMemory = "Out of memory. (nedostatek paměti)\n";
// The exit status of a process whose shared libraries could not be loaded.
constexpr int kLoaderFailed = 127;

// A photograph whose frame header declares 8000 x 6000 pixels over a small picture's data:
// the decoder fills in the missing rows. The command line feeds them to the resampler as
// they come, so the run needs work bitmaps of a few megabytes and the decoder's own memory,
// not a 144 MB bitmap.
samples::TBytes LargeDeclaredPhotograph() {
    return samples::WithFrameSize(samples::Encode({.width = 64, .height = 48}), 8000, 6000);
}

// Whether a run that did not complete said only what running out of memory says: the
// message alone, or named with the photograph whose conversion failed.
bool SaysOutOfMemory(const std::string& err, const std::vector<std::string>& photos) {
    if (err == kOutOfMemory) return true;
    for (std::size_t i = 0; i < photos.size(); ++i)
        if (err == "Fotografie " + std::to_string(i + 1) + " (" + photos[i] + "): " + kOutOfMemory) return true;
    return false;
}

// Whether the program starts at all under the limit: the shared libraries' own start-up
// code (Qt's among them) allocates before main and ends the process with an abort when
// that fails, which no code of the program can catch. A run that aborts under a limit at
// which even --version does not get through never ran.
bool ProgramStartsUnder(rlim_t limit) {
    test::TempDir dir;
    const test::TCliResult r = test::RunCli({"--version"}, dir, std::chrono::seconds(60), limit);
    return r.signal == 0 && r.exitCode == 0;
}

// From "too little for the program to start" to "enough for the whole run": each limit
// lets the run get a little further before an allocation fails. `run` starts the run
// under a limit, on `photos`.
void ExpectEveryLimitEndsWithTheMessage(const std::function<test::TCliResult(rlim_t)>& run,
                                        const std::vector<std::string>& photos) {
    int outOfMemory = 0, completed = 0;
    // The top leaves room for the decoders' libraries (HEVC and AV1 map tens of MiB).
    for (rlim_t limit = 40 * kMiB; limit <= 320 * kMiB; limit += 5 * kMiB) {
        SCOPED_TRACE(std::to_string(limit / kMiB) + " MiB");
        const test::TCliResult r = run(limit);
        if (r.signal != 0 && !ProgramStartsUnder(limit)) continue;  // a library's start-up failed
        ASSERT_EQ(r.signal, 0) << r.err;
        ASSERT_FALSE(r.timedOut);
        if (r.exitCode == kLoaderFailed) continue;  // the libraries did not fit: the program never ran
        if (r.exitCode == 0) {
            ++completed;
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(SaysOutOfMemory(r.err, photos)) << r.err;
            ++outOfMemory;
        }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit was tight enough";
    EXPECT_GT(completed, 0) << "no limit was wide enough";
}

// The cache and the manifest are handled with the least memory to spare just above the
// smallest limit under which the program reports anything itself: those few MiB are walked
// in small steps. Below that limit the loader or a library's start-up fails, before the
// program runs.
void ExpectEveryLimitJustAboveTheStartEndsWithTheMessage(const std::function<test::TCliResult(rlim_t)>& run,
                                                         const std::vector<std::string>& photos) {
    constexpr rlim_t kStep = 128 * 1024, kSpan = 8 * kMiB;
    const auto reported = [&](const test::TCliResult& r) {
        return r.signal == 0 && (r.exitCode == 0 || (r.exitCode == 1 && SaysOutOfMemory(r.err, photos)));
    };
    rlim_t started = 240 * kMiB;  // the smallest limit found so far whose run reported its end
    for (rlim_t low = 40 * kMiB; started - low > kStep;) {
        const rlim_t middle = low + (started - low) / 2;
        if (run(middle).exitCode == kLoaderFailed)
            low = middle;
        else
            started = middle;
    }
    while (!reported(run(started)) && started < 240 * kMiB) started += kStep;
    for (rlim_t limit = started; limit < started + kSpan; limit += kStep) {
        SCOPED_TRACE(std::to_string(limit / 1024) + " KiB");
        const test::TCliResult r = run(limit);
        if (r.signal != 0 && !ProgramStartsUnder(limit)) continue;  // a library's start-up failed
        ASSERT_EQ(r.signal, 0) << r.err;
        ASSERT_FALSE(r.timedOut);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;
        if (r.exitCode != 0) {
            EXPECT_TRUE(SaysOutOfMemory(r.err, photos)) << r.err;
        }
    }
}

TEST(OutOfMemory, EveryFailedAllocationOfARunEndsWithTheMessage) {
    if (test::AddressSanitizerBuild()) GTEST_SKIP() << "address-space limits do not work with AddressSanitizer";
    test::TempDir dir;
    const std::string photo = dir.File("large.jpg");
    WriteWholeFile(photo, LargeDeclaredPhotograph());
    ExpectEveryLimitEndsWithTheMessage(
        [&](rlim_t limit) {
            return test::RunCli({"-q", "-o", dir.Slash() + "out", "--jobs", "1", photo}, dir, std::chrono::seconds(60),
                                limit);
        },
        {photo});
}

// A source hash cache such as years of runs leave: records of many files that still exist,
// so that every save writes them all again. Returns the text, written before each run: a
// run that saves the cache would otherwise leave the next one nothing to save.
std::string LargeCacheText(const test::TempDir& dir) {
    const std::string files = dir.Slash() + "earlier-photographs/";
    std::filesystem::create_directories(files);
    TCachedHashes records;
    for (int i = 0; i < 1500; ++i) {
        const std::string path = files + "dsc" + std::to_string(10000 + i) + ".jpg";
        WriteWholeFile(path, {static_cast<std::uint8_t>(i)});
        records[path] = {{i + 1LL, 1700000000000000000LL + i, 1700000000000000000LL + i, 100000LL + i, 2049},
                         HashBytes(path.data(), path.size())};
    }
    const std::string text = SourceHashCacheText(records, [](const std::string&) { return true; });
    EXPECT_GT(text.size(), std::size_t{200000});
    EXPECT_EQ(ParseSourceHashCache(text).size(), records.size());
    return text;
}

void WriteCache(const test::TempDir& dir, const std::string& text) {
    const std::string cache = test::IsolatedCacheHome(dir) + "/galerie/";
    std::filesystem::create_directories(cache);
    WriteWholeFile(cache + TSourceHashCache::kFileName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

struct TMemoryCase {
    const char* name;
    bool largeCache;  // the run meets a large source hash cache
    bool update;      // an update that moves one photograph's outputs and converts another, else a full run
};

void PrintTo(const TMemoryCase& c, std::ostream* out) { *out << c.name; }

class OutOfMemoryIn : public ::testing::TestWithParam<TMemoryCase> {};

// The cache and the manifest are read, written and freed on every way out of a run: none of
// that may turn running out of memory into an abort.
TEST_P(OutOfMemoryIn, EveryFailedAllocationEndsWithTheMessage) {
    if (test::AddressSanitizerBuild()) GTEST_SKIP() << "address-space limits do not work with AddressSanitizer";
    const TMemoryCase& c = GetParam();
    test::TempDir dir;
    const std::string cache = c.largeCache ? LargeCacheText(dir) : std::string();
    const std::string photo = dir.File("large.jpg");
    WriteWholeFile(photo, LargeDeclaredPhotograph());
    std::vector<std::string> photos = {photo};
    const std::string gallery = dir.Slash() + "gallery/";
    if (c.update) {
        // The gallery as a full run made it; the update puts a new photograph first.
        const test::TCliResult full = test::RunCli({"-q", "-o", gallery, "--jobs", "1", photo}, dir);
        ASSERT_EQ(full.exitCode, 0) << full.err;
        const std::string added = dir.File("added.jpg");
        WriteWholeFile(added, samples::WithFrameSize(samples::Encode({.width = 48, .height = 64}), 6000, 8000));
        photos.insert(photos.begin(), added);
    }
    int runs = 0;
    const auto run = [&](rlim_t limit) {
        // Each run starts from the same gallery and the same cache.
        if (c.largeCache) WriteCache(dir, cache);
        const std::string out = dir.Slash() + "out-" + std::to_string(runs++) + "/";
        if (c.update) std::filesystem::copy(gallery, out, std::filesystem::copy_options::recursive);
        std::vector<std::string> args = {"-q", "-o", out, "--jobs", "1"};
        if (c.update) args.push_back("--update");
        args.insert(args.end(), photos.begin(), photos.end());
        return test::RunCli(args, dir, std::chrono::seconds(60), limit);
    };
    ExpectEveryLimitEndsWithTheMessage(run, photos);
    ExpectEveryLimitJustAboveTheStartEndsWithTheMessage(run, photos);
}

const TMemoryCase kMemoryCases[] = {
    {"a full run with a large cache", true, false},
    {"an update", false, true},
    {"an update with a large cache", true, true},
};

INSTANTIATE_TEST_SUITE_P(Table, OutOfMemoryIn, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// An allocation outside the program's own checks (a copy of a huge header file's text)
// raises the standard library's bad_alloc: it gets the same message.
TEST(OutOfMemory, StandardLibraryAllocationFailureGetsTheMessage) {
    if (test::AddressSanitizerBuild()) GTEST_SKIP() << "address-space limits do not work with AddressSanitizer";
    test::TempDir dir;
    const std::string header = dir.File("header.txt");
    std::ofstream(header, std::ios::binary) << std::string(64 * kMiB, 'a');
    const test::TCliResult r = test::RunCli({"-q", "-o", dir.Slash() + "out", "--jobs", "1", "--header", header,
                                             test::TestPhoto("camera-be/canon_powershot_s330.jpg")},
                                            dir, std::chrono::seconds(60), 200 * kMiB);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, kOutOfMemory);
    EXPECT_FALSE(FileExists(dir.Slash() + "out/index.htm"));
}

}  // namespace
}  // namespace galerie
