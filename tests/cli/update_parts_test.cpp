// The pieces of an update on their own: the plan of renames for chains and cycles, which
// recorded files still count as the program's, output names, the manifest's round trip,
// and the source hash cache.
#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>

#include "cli/update/content_hash.h"
#include "cli/update/manifest.h"
#include "cli/update/source_hash_cache.h"
#include "cli/update/update_plan.h"
#include "common/temp_dir.h"
#include "platform/files.h"

namespace galerie::cli {
namespace {

namespace fs = std::filesystem;

// Wanted outputs named "n" made from the source hash "s" (one recipe for all).
std::vector<TWantedOutput> Wanted(const std::vector<std::pair<std::string, std::string>>& nameAndSource) {
    std::vector<TWantedOutput> wanted;
    for (const auto& [name, source] : nameAndSource)
        wanted.push_back({name, "/out/" + name, source, "{}", static_cast<int>(wanted.size()), TOutputKind::Display});
    return wanted;
}

// Files on disk under "n" holding the output of source "s", with the hash "h" + s.
TOwnedFiles Owned(const std::vector<std::pair<std::string, std::string>>& nameAndSource,
                  const std::vector<std::string>& pending = {}) {
    TOwnedFiles owned;
    for (const auto& [name, source] : nameAndSource) {
        owned.verified.push_back({name, "h" + source, source, "{}"});
        owned.owned.insert(name);
    }
    for (const auto& name : pending) owned.owned.insert(name);
    return owned;
}

std::vector<std::string> Moves(const TUpdatePlan& plan) {
    std::vector<std::string> moves;
    for (const auto& m : plan.moves) moves.push_back(m.from + ">" + m.to);
    return moves;
}

TEST(UpdatePlan, ACycleOfTwoIsTwoMoves) {
    const TUpdatePlan plan = PlanUpdate(Wanted({{"001", "b"}, {"002", "a"}}), Owned({{"001", "a"}, {"002", "b"}}));
    EXPECT_EQ(Moves(plan), (std::vector<std::string>{"002>001", "001>002"}));
    EXPECT_TRUE(plan.convert.empty());
    EXPECT_TRUE(plan.deletions.empty());
}

TEST(UpdatePlan, AnInsertionShiftsAChainAndConvertsOnlyTheNewOne) {
    const TUpdatePlan plan =
        PlanUpdate(Wanted({{"001", "new"}, {"002", "a"}, {"003", "b"}}), Owned({{"001", "a"}, {"002", "b"}}));
    EXPECT_EQ(Moves(plan), (std::vector<std::string>{"001>002", "002>003"}));
    ASSERT_EQ(plan.convert.size(), 1u);
    EXPECT_EQ(plan.convert[0], 0u);
}

TEST(UpdatePlan, KeepsWhatIsInPlaceAndDeletesWhatNoOutputKeeps) {
    const TUpdatePlan plan = PlanUpdate(Wanted({{"001", "a"}}), Owned({{"001", "a"}, {"002", "b"}}, {"003"}));
    EXPECT_EQ(plan.inPlace, (std::vector<std::size_t>{0}));
    EXPECT_EQ(plan.deletions, (std::vector<std::string>{"002", "003"}));
}

TEST(UpdatePlan, TheSamePhotographTwiceIsOneMoveAndOneCopy) {
    const TUpdatePlan plan = PlanUpdate(Wanted({{"002", "a"}, {"003", "a"}}), Owned({{"001", "a"}}));
    EXPECT_EQ(Moves(plan), (std::vector<std::string>{"001>002"}));
    ASSERT_EQ(plan.copies.size(), 1u);
    EXPECT_EQ(plan.copies[0].from, "002");
    EXPECT_EQ(plan.copies[0].to, "003");
    EXPECT_TRUE(plan.convert.empty());
}

TEST(UpdatePlan, ASourceThatCouldNotBeReadIsConvertedAndReportsItsError) {
    const TUpdatePlan plan = PlanUpdate(Wanted({{"001", ""}}), Owned({{"001", ""}}));
    EXPECT_EQ(plan.convert, (std::vector<std::size_t>{0}));
}

TEST(OwnedFiles, OnlyFilesThatStillHoldTheirRecordedBytes) {
    test::TempDir dir;
    const std::string out = dir.Slash();
    WriteWholeFile(out + "kept.jpg", {1, 2, 3});
    WriteWholeFile(out + "changed.jpg", {4, 5, 6});
    WriteWholeFile(out + "pending.jpg", {7});
    fs::create_symlink(out + "kept.jpg", out + "link.jpg");
    const std::string kept = HashBytes("\x01\x02\x03", 3);
    TManifest m;
    m.outputs = {{"kept.jpg", kept, kept, "{}"},
                 {"changed.jpg", HashBytes("\x04", 1), kept, "{}"},
                 {"gone.jpg", kept, kept, "{}"},
                 {"link.jpg", kept, kept, "{}"}};
    m.pending = {"pending.jpg", "never-written.jpg"};
    const TOwnedFiles owned = FindOwnedFiles(out, m);
    ASSERT_EQ(owned.verified.size(), 1u);
    EXPECT_EQ(owned.verified[0].name, "kept.jpg");
    EXPECT_EQ(owned.owned, (std::set<std::string>{"kept.jpg", "pending.jpg"}));
}

TEST(OutputNames, HaveOneSpellingAndNeverLeaveTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"obr/001.jpg", "obr/001.jpg"},
        {"obr//./001.jpg", "obr/001.jpg"},
        {"/obr/001.jpg", "obr/001.jpg"},
        {"obr/../001.jpg", "001.jpg"},
        {"../001.jpg", ""},
        {"obr/../../x/001.jpg", ""},
        {"", ""},
        {"obr/", ""},
        {kManifestName, ""},
    };
    for (const auto& [name, normal] : cases) EXPECT_EQ(NormalOutputName(name), normal) << name;
}

TEST(Manifest, ReadsBackWhatWasWritten) {
    test::TempDir dir;
    const std::string h = HashBytes("x", 1), s = HashBytes("y", 1);
    TManifest m;
    m.outputs = {{"obr/001.jpg", h, s, R"({"kind":"display","width":800})"},
                 {"obr/001_nahled.jpg", s, s, R"({"kind":"preview","width":120})"},
                 {"obr/002.jpg", h, h, R"({"kind":"display","width":800})"}};
    m.pending = {"obr/003.jpg"};
    WriteManifest(dir.Slash(), m);
    const auto back = ReadManifest(dir.Slash());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->outputs, m.outputs);
    EXPECT_EQ(back->pending, m.pending);
    EXPECT_FALSE(ReadManifest(dir.Slash() + "elsewhere/"));
}

class SourceHashCache : public ::testing::Test {
protected:
    std::string Photo() const { return dir.File("foto.jpg"); }
    std::string CacheFolder() const { return dir.Slash() + "cache/"; }
    test::TempDir dir;
};

TEST_F(SourceHashCache, AFileRewrittenWithItsOldSizeAndDateIsHashedAgain) {
    WriteWholeFile(Photo(), {1, 2, 3, 4});
    const utimbuf old{1000000000, 1000000000};
    ::utime(Photo().c_str(), &old);
    {
        TSourceHashCache cache(CacheFolder());
        EXPECT_EQ(cache.HashOf(Photo()), HashBytes("\x01\x02\x03\x04", 4));
        cache.Save();
    }
    WriteWholeFile(Photo(), {9, 9, 9, 9});  // what cp -p or rsync -t do: same size, old date
    ::utime(Photo().c_str(), &old);
    TSourceHashCache cache(CacheFolder());
    EXPECT_EQ(cache.HashOf(Photo()), HashBytes("\x09\x09\x09\x09", 4));
    EXPECT_EQ(cache.FilesHashed(), 1);
}

TEST_F(SourceHashCache, AnUnchangedFileIsNotReadAgainNorALinkToIt) {
    WriteWholeFile(Photo(), {1, 2, 3});
    fs::create_symlink(Photo(), dir.File("odkaz.jpg"));
    {
        TSourceHashCache cache(CacheFolder());
        cache.HashOf(Photo());
        cache.HashOf(dir.File("odkaz.jpg"));
        EXPECT_EQ(cache.FilesHashed(), 1);
        cache.Save();
    }
    TSourceHashCache cache(CacheFolder());
    EXPECT_EQ(cache.HashOf(Photo()), HashBytes("\x01\x02\x03", 3));
    EXPECT_EQ(cache.FilesHashed(), 0);
}

TEST_F(SourceHashCache, ADamagedCacheOnlyCostsHashingAgain) {
    WriteWholeFile(Photo(), {5});
    fs::create_directories(CacheFolder());
    WriteWholeFile(CacheFolder() + TSourceHashCache::kFileName, {'{', '"'});
    TSourceHashCache cache(CacheFolder());
    EXPECT_EQ(cache.HashOf(Photo()), HashBytes("\x05", 1));
    cache.Save();
    EXPECT_EQ(TSourceHashCache(CacheFolder()).HashOf(Photo()), HashBytes("\x05", 1));
}

}  // namespace
}  // namespace galerie::cli
