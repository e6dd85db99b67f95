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
