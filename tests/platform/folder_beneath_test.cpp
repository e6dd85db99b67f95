// Names below a folder are reached without following a link and without leaving it, and
// while a write territory is set, TReplaceFile writes below it the same way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "common/temp_dir.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folder_beneath.h"
#include "platform/replace_file.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

class FolderBeneath : public ::testing::Test {
public:
    void SetUp() override {
        fs::create_directories(Out() + "obr");
        fs::create_directories(Private());
        WriteWholeFile(Out() + "obr/001.jpg", {1});
        WriteWholeFile(Private() + "001.jpg", {'p'});
        fs::create_directory_symlink(Private(), Out() + "up");
        fs::create_symlink(Private() + "001.jpg", Out() + "obr/002.jpg");
    }
    std::string Out() const { return dir.Slash() + "web/"; }
    std::string Private() const { return dir.Slash() + "private/"; }
    std::string PrivateBytes() const { return Slurp(Private() + "001.jpg"); }

    test::TempDir dir;
};

TEST_F(FolderBeneath, NamesAreTheRestOfAPathBelowTheFolderInOneSpelling) {
    const TFolderBeneath folder(Out());
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {Out() + "obr/001.jpg", "obr/001.jpg"},
        {Out() + "obr//./001.jpg", "obr/001.jpg"},
        {Out() + "obr/../index.htm", "index.htm"},
        {Out() + "../web/index.htm", std::nullopt},
        {Out(), std::nullopt},
        {dir.Slash() + "private/001.jpg", std::nullopt},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(folder.NameOf(path), name) << path;
}

TEST_F(FolderBeneath, NoOperationPassesALink) {
    const TFolderBeneath folder(Out());
    EXPECT_TRUE(folder.IsRegularFile("obr/001.jpg"));
    EXPECT_FALSE(folder.IsRegularFile("up/001.jpg"));
    EXPECT_FALSE(folder.IsRegularFile("obr/002.jpg"));
    EXPECT_EQ(folder.FirstLinkOn("up/001.jpg"), "up");
    EXPECT_EQ(folder.FirstLinkOn("obr/001.jpg"), std::nullopt);
    EXPECT_LT(folder.OpenRegularForReading("up/001.jpg").Get(), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_LT(folder.OpenRegularForReading("obr/002.jpg").Get(), 0);
    EXPECT_TRUE(folder.List("up").empty());
    EXPECT_THROW(folder.Remove("up/001.jpg"), EFCreateError);
    EXPECT_THROW(folder.Rename("up/001.jpg", "obr/003.jpg"), EFCreateError);
    EXPECT_THROW(folder.Rename("obr/001.jpg", "up/009.jpg"), EFCreateError);
    EXPECT_FALSE(folder.RemoveEmptyFolder("up/hluboko"));
    // A link's own entry goes, never its target.
    folder.Remove("obr/002.jpg");
    EXPECT_FALSE(fs::is_symlink(Out() + "obr/002.jpg"));
    EXPECT_EQ(PrivateBytes(), "p");
    EXPECT_TRUE(fs::exists(Out() + "obr/001.jpg"));
}

TEST_F(FolderBeneath, AFifoIsRefusedAtOnceNotWaitedFor) {
    ASSERT_EQ(::mkfifo((Out() + "obr/003.jpg").c_str(), 0600), 0);
    const TFolderBeneath folder(Out());
    EXPECT_LT(folder.OpenRegularForReading("obr/003.jpg").Get(), 0);
}

TEST_F(FolderBeneath, ATerritoryWritesBelowItWithoutFollowingALink) {
    const TFolderBeneath folder(Out());
    const TWriteTerritoryScope scope(folder);
    // Through a linked folder: refused, nothing written there.
    EXPECT_THROW(TReplaceFile(Out() + "up/001.jpg"), EFCreateError);
    // A link at the target's own name is replaced by the file, its target left alone.
    TReplaceFile page(Out() + "obr/002.jpg");
    page.Write("new");
    page.Commit();
    EXPECT_FALSE(fs::is_symlink(Out() + "obr/002.jpg"));
    EXPECT_EQ(Slurp(Out() + "obr/002.jpg"), "new");
    EXPECT_EQ(PrivateBytes(), "p");
    EXPECT_EQ(std::distance(fs::directory_iterator(Private()), fs::directory_iterator()), 1);
}

TEST_F(FolderBeneath, WithoutATerritoryPathsAreWrittenAsAlways) {
    // The window's runs set none: a linked folder it was told to use is written into.
    TReplaceFile file(Out() + "up/005.jpg");
    file.Write("x");
    file.Commit();
    EXPECT_EQ(Slurp(Private() + "005.jpg"), "x");
}

}  // namespace
}  // namespace galerie
