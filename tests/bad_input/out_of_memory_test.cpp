// Allocation failure in a real galerie-cli process, under an address-space limit: the run
// ends with "Out of memory." (and its Czech reason) and exit status 1 wherever the
// allocation failed, never with an abort or another text. AddressSanitizer reserves
// terabytes of address space at start, so these tests skip in the sanitizer build.
#include <gtest/gtest.h>

#include <fstream>

#include "bad_input/cli_process.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "fuzz/jpeg_samples.h"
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

TEST(OutOfMemory, EveryFailedAllocationOfARunEndsWithTheMessage) {
    if (test::AddressSanitizerBuild()) GTEST_SKIP() << "address-space limits do not work with AddressSanitizer";
    test::TempDir dir;
    const std::string photo = dir.File("large.jpg");
    WriteWholeFile(photo, LargeDeclaredPhotograph());
    // From "too little for the program to start" to "enough for the whole run": each limit
    // lets the run get a little further before an allocation fails.
    int outOfMemory = 0, completed = 0;
    for (rlim_t limit = 40 * kMiB; limit <= 240 * kMiB; limit += 5 * kMiB) {
        SCOPED_TRACE(std::to_string(limit / kMiB) + " MiB");
        const test::TCliResult r =
            test::RunCli({"-q", "-o", dir.Slash() + "out", "--jobs", "1", photo}, dir, std::chrono::seconds(60), limit);
        ASSERT_EQ(r.signal, 0) << r.err;
        ASSERT_FALSE(r.timedOut);
        if (r.exitCode == kLoaderFailed) continue;  // the libraries did not fit: the program never ran
        if (r.exitCode == 0) {
            ++completed;
        } else {
            EXPECT_EQ(r.exitCode, 1);
            // Named when the photograph's conversion failed, as is when the page did.
            EXPECT_TRUE(r.err == kOutOfMemory || r.err == "Fotografie 1 (" + photo + "): " + kOutOfMemory) << r.err;
            ++outOfMemory;
        }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit was tight enough";
    EXPECT_GT(completed, 0) << "no limit was wide enough";
}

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
