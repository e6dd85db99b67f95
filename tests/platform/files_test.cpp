#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/temp_dir.h"
#include "platform/errors.h"

namespace galerie {
namespace {

TEST(ForceDirectories, CreatesEveryMissingParentAndRefusesAnEmptyPath) {
    test::TempDir dir;
    const std::string deep = dir.Slash() + "a/b/c/";
    EXPECT_FALSE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));  // already there
    try {
        ForceDirectories("");
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Unable to create directory");
    }
    // A file in the way: nothing is created and the result says so.
    std::ofstream(dir.File("blocker")) << "x";
    EXPECT_FALSE(ForceDirectories(dir.File("blocker") + "/sub"));
}

TEST(WholeFiles, ErrorsNameTheFullPathAndTheSystemReason) {
    test::TempDir dir;
    const std::string missing = dir.File("missing.jpg");
    try {
        ReadWholeFile(missing);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    const std::string bad = dir.File("no/such/folder/out.jpg");
    try {
        WriteWholeFile(bad, {1, 2, 3});
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + bad + "\". No such file or directory");
    }
    WriteWholeFile(dir.File("ok.bin"), {1, 2, 3});
    EXPECT_EQ(ReadWholeFile(dir.File("ok.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(FileExists(dir.File("ok.bin")));
    EXPECT_FALSE(FileExists(dir.Slash()));
}

TEST(FileHoldsBytes, TrueOnlyForAReadableFileWithExactlyTheseBytes) {
    test::TempDir dir;
    std::vector<std::uint8_t> bytes(100000);  // several pieces of the comparison
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const std::string path = dir.File("photo.jpg");
    WriteWholeFile(path, bytes);
    EXPECT_TRUE(FileHoldsBytes(path, bytes));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> other;
    };
    std::vector<Case> cases = {{"one byte changed past the first piece", bytes},
                               {"one byte shorter", {bytes.begin(), bytes.end() - 1}},
                               {"one byte longer", bytes},
                               {"empty", {}}};
    cases[0].other[70000] ^= 1;
    cases[2].other.push_back(0);
    for (const Case& c : cases) EXPECT_FALSE(FileHoldsBytes(path, c.other)) << c.what;

    WriteWholeFile(dir.File("empty"), {});
    EXPECT_TRUE(FileHoldsBytes(dir.File("empty"), {}));
    EXPECT_FALSE(FileHoldsBytes(dir.File("missing"), {}));
    EXPECT_FALSE(FileHoldsBytes(dir.Slash(), {}));  // a folder holds no bytes
}

TEST(TBinaryFile, ShortReadIsTheInOutErrorAndNegativeSeekIsRefused) {
    test::TempDir dir;
    WriteWholeFile(dir.File("f"), {10, 20, 30, 40});
    TBinaryFile f(dir.File("f"));
    EXPECT_EQ(f.Size(), 4);
    f.Seek(2);
    std::uint8_t two[2];
    f.ReadBuffer(two, 2);
    EXPECT_EQ(two[0], 30);
    EXPECT_EQ(f.Position(), 4);
    f.Seek(3);
    try {
        f.ReadBuffer(two, 2);
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
    EXPECT_THROW(f.Seek(-1), EInOutError);
    f.Seek(100);
    EXPECT_EQ(f.Read(two, 2), 0u);
    EXPECT_THROW(TBinaryFile(dir.File("none")), EFOpenError);
}

}  // namespace
}  // namespace galerie
