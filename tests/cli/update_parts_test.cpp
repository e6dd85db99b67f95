// The pieces of an update on their own: the plan of renames for chains and cycles, which
// recorded files still count as the program's, output names, the manifest's round trip,
// and the source hash cache.
#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>

#include "common/temp_dir.h"
#include "gallery/exif_jpeg_fixture.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/manifest.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/update_plan.h"
#include "platform/files.h"
#include "platform/folder_beneath.h"

namespace galerie::cli {
namespace {

namespace fs = std::filesystem;

// Wanted outputs named "n" made from the source hash "s" (one recipe for all).
std::vector<TWantedOutput> Wanted(const std::vector<std::pair<std::string, std::string>>& nameAndSource) {
    std::vector<TWantedOutput> wanted;
    // The list's size before the push is the entry's own position: the first output gets 0, the
    // second 1. With one recipe text throughout, the source hash alone decides whether a recorded
    // file can serve an output.
    for (const auto& [name, source] : nameAndSource)
        wanted.push_back({name, "/out/" + name, source, "{}", static_cast<int>(wanted.size()), TOutputKind::Display});
    return wanted;
}

// Files on disk under "n" holding the output of source "s", with the hash "h" + s.
TOwnedFiles Owned(const std::vector<std::pair<std::string, std::string>>& nameAndSource,
                  const std::vector<std::string>& pending = {}) {
    TOwnedFiles owned;
    // A recorded file goes into both lists: the planner can match it by source and recipe for a
    // move or a copy, and may remove it when no output wants it.
    for (const auto& [name, source] : nameAndSource) {
        owned.verified.push_back({name, "h" + source, source, "{}"});
        owned.owned.insert(name);
    }
    // A pending name enters the owned set without a hash or a source, so it can be deleted but
    // gives the planner nothing to match a wanted output with.
    for (const auto& name : pending) owned.owned.insert(name);
    return owned;
}

std::vector<std::string> Moves(const TUpdatePlan& plan) {
    std::vector<std::string> moves;
    for (const auto& m : plan.moves) moves.push_back(m.from + ">" + m.to);
    return moves;
}

TEST(UpdatePlan, ACycleOfTwoIsTwoMoves) {
    // 001 holds a and should hold b, 002 the reverse. Either target is still occupied by the other
    // move's source, so plain renames in list order would overwrite one image; the plan states
    // just the pairs.
    const TUpdatePlan plan = PlanUpdate(Wanted({{"001", "b"}, {"002", "a"}}), Owned({{"001", "a"}, {"002", "b"}}));
    EXPECT_EQ(Moves(plan), (std::vector<std::string>{"002>001", "001>002"}));
    EXPECT_TRUE(plan.convert.empty());
    EXPECT_TRUE(plan.deletions.empty());
}

TEST(UpdatePlan, AnInsertionShiftsAChainAndConvertsOnlyTheNewOne) {
    // The old 001 becomes 002 and the old 002 becomes 003, which frees 001 for the new source. The
    // expected moves follow the wanted list, so 001>002 comes while 002 still holds b: the list is
    // no sequence of plain renames.
    const TUpdatePlan plan =
        PlanUpdate(Wanted({{"001", "new"}, {"002", "a"}, {"003", "b"}}), Owned({{"001", "a"}, {"002", "b"}}));
    EXPECT_EQ(Moves(plan), (std::vector<std::string>{"001>002", "002>003"}));
    ASSERT_EQ(plan.convert.size(), 1u);
    EXPECT_EQ(plan.convert[0], 0u);
}

TEST(UpdatePlan, KeepsWhatIsInPlaceAndDeletesWhatNoOutputKeeps) {
    // 001 already holds a and is reported by its position in the wanted list, 0. The verified 002
    // matches nothing wanted and 003 is known from the pending list alone; both end up as
    // deletions.
    const TUpdatePlan plan = PlanUpdate(Wanted({{"001", "a"}}), Owned({{"001", "a"}, {"002", "b"}}, {"003"}));
    EXPECT_EQ(plan.inPlace, (std::vector<std::size_t>{0}));
    EXPECT_EQ(plan.deletions, (std::vector<std::string>{"002", "003"}));
}

TEST(UpdatePlan, TheSamePhotographTwiceIsOneMoveAndOneCopy) {
    const TUpdatePlan plan = PlanUpdate(Wanted({{"002", "a"}, {"003", "a"}}), Owned({{"001", "a"}}));
    EXPECT_EQ(Moves(plan), (std::vector<std::string>{"001>002"}));
    ASSERT_EQ(plan.copies.size(), 1u);
    // One file holds a and two outputs want it, so the file itself goes to 002 and 003 is copied
    // from there. The copy names 002 because 001 is gone after the move, hence copies have to run
    // after moves.
    EXPECT_EQ(plan.copies[0].from, "002");
    EXPECT_EQ(plan.copies[0].to, "003");
    EXPECT_TRUE(plan.convert.empty());
}

TEST(UpdatePlan, ASourceThatCouldNotBeReadIsConvertedAndReportsItsError) {
    // Recorded source and recipe equal the wanted ones here, so matching by equality alone would
    // leave 001 in place. The plan has to list it for conversion all the same, since that attempt
    // is where the read error comes out.
    const TUpdatePlan plan = PlanUpdate(Wanted({{"001", ""}}), Owned({{"001", ""}}));
    EXPECT_EQ(plan.convert, (std::vector<std::size_t>{0}));
}

TEST(OwnedFiles, OnlyOutputImagesInTheFolderThatStillHoldTheirRecordedBytes) {
    test::TempDir dir;
    const std::string out = dir.Slash() + "web/";
    const std::string elsewhere = dir.Slash() + "elsewhere/";
    fs::create_directories(out + "obr");
    fs::create_directories(elsewhere);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    // This one hash is recorded below for all eight outputs, so a file drops out because of its
    // bytes, its name, its path or its being a source, not through a differing record.
    const std::string hash = HashBytes(bytes.data(), bytes.size());
    for (const char* name : {"obr/001.jpg", "obr/001_nahled.jpg", "obr/rodina.jpg", "obr/photo.jpg"})
        WriteWholeFile(out + name, bytes);
    WriteWholeFile(out + "obr/002.jpg", {4, 5, 6});
    WriteWholeFile(out + "obr/005.jpg", {7});
    WriteWholeFile(elsewhere + "001.jpg", bytes);
    // Reading through either link would find the recorded bytes, 004.jpg directly and up/001.jpg
    // by way of a linked folder. Neither counts as owned; up/ in particular leads out of the
    // output folder.
    fs::create_symlink(out + "obr/001.jpg", out + "obr/004.jpg");
    fs::create_symlink(elsewhere, out + "up");
    TManifest m;
    for (const char* name : {"obr/001.jpg", "obr/001_nahled.jpg", "obr/002.jpg", "obr/003.jpg", "obr/004.jpg",
                             "obr/rodina.jpg", "obr/photo.jpg", "up/001.jpg"})
        m.outputs.push_back({name, hash, hash, "{}"});
    // A pending name has no hash to check against. 005.jpg exists and so is reported as unknown
    // rather than owned, while 006.jpg does not exist and appears in neither list.
    m.pending = {"obr/005.jpg", "obr/006.jpg"};
    // obr/photo.jpg is the run's photograph: never the program's, whatever the record says.
    const auto isSource = [&](const std::string& path) { return path == out + "obr/photo.jpg"; };
    const TOwnedFiles owned = FindOwnedFiles(TFolderBeneath(out), m, isSource);
    std::set<std::string> verified;
    for (const auto& rec : owned.verified) verified.insert(rec.name);
    EXPECT_EQ(verified, (std::set<std::string>{"obr/001.jpg", "obr/001_nahled.jpg"}));
    EXPECT_EQ(owned.owned, verified);
    EXPECT_EQ(owned.unknown, (std::vector<std::string>{"obr/005.jpg"}));
}

TEST(OutputImageNames, AreWhatTheProgramNamesItsImages) {
    // The number needs at least three digits, so 1234 passes and 01 does not; a prefix or a folder
    // in front is allowed. The ending is compared by case, and a bare _nahled.jpg lacks the
    // number.
    const std::pair<const char*, bool> cases[] = {{"obr/001.jpg", true},
                                                  {"obr/001_nahled.jpg", true},
                                                  {"x_1234.jpg", true},
                                                  {"obr/dovolena.jpg", false},
                                                  {"obr/01.jpg", false},
                                                  {"obr/001.jpeg", false},
                                                  {"obr/001.jpg.~0123456789ab", false},
                                                  {"_nahled.jpg", false},
                                                  {"001_nahled.JPG", false}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(IsOutputImageName(name), expected) << name;
    // A move's temporary name of an output image is the program's too, any other is not.
    EXPECT_TRUE(IsOutputFileName("obr/001.jpg.~0123456789ab"));
    EXPECT_FALSE(IsOutputFileName("obr/moje.jpg.~0123456789ab"));
    EXPECT_FALSE(IsOutputFileName("obr/001.jpg.~0123456789AB"));
    EXPECT_FALSE(IsOutputFileName("obr/001.jpg.~0123456789abc"));
    EXPECT_FALSE(IsOutputFileName("obr/001.jpg.~0123456789a"));
}

TEST(OutputNames, HaveOneSpellingAndNeverLeaveTheFolder) {
    // A refused name comes back empty. Climbing is judged step by step: obr/../001.jpg goes down
    // one and up one and stays inside, whereas obr/../../x/001.jpg passes above the folder and is
    // refused although it descends again.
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
    // The first and third outputs share a recipe, which the manifest text stores once and refers
    // to by number, so reading back must give the full recipe to both.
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
    // Size and modification time now equal the record's. The change time, also kept in the stamp,
    // cannot be set back through utime; trusting size and date alone would return the hash of 1 2
    // 3 4.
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
        // The link leads to the file of the first call, so its hash is already there and the count
        // stays at 1.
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

// The header an update reads of a photograph is kept beside its hash, and only as long as
// the hash holds: a photograph rewritten with another size and code gets its new header.
TEST_F(SourceHashCache, KeepsThePhotographsHeaderWhileItsBytesStay) {
    WriteWholeFile(Photo(), test::JpegWithExif(test::PatternBitmap(64, 48), test::ExifFields::Orientation(6)));
    {
        TSourceHashCache cache(CacheFolder());
        cache.HashOf(Photo());
        // The header holds the stored size, 64 by 48, although orientation 6 means a quarter turn:
        // the sides are not swapped at this point.
        EXPECT_EQ(cache.HeaderOf(Photo()), (TSourceHeader{64, 48, 6}));
        cache.Save();
    }
    // The file itself is parsed, because asking another cache could not tell a saved header from
    // one read afresh out of the photograph.
    const auto saved = ReadWholeFile(CacheFolder() + TSourceHashCache::kFileName);
    const TCachedHashes records = ParseSourceHashCache({reinterpret_cast<const char*>(saved.data()), saved.size()});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.begin()->second.header, (TSourceHeader{64, 48, 6}));

    WriteWholeFile(Photo(), test::JpegWithExif(test::PatternBitmap(40, 30), test::ExifFields::Orientation(3)));
    TSourceHashCache cache(CacheFolder());
    cache.HashOf(Photo());
    EXPECT_EQ(cache.HeaderOf(Photo()), (TSourceHeader{40, 30, 3}));
}

// A record's header counts only when all three numbers are there and in their ranges; a
// record without one is still a record (a cache of an earlier version).
TEST(SourceHashCacheText, TakesAHeaderOnlyWhenWhole) {
    struct TCase {
        const char* fields;
        std::optional<TSourceHeader> header;
    };
    // One missing, out-of-range or wrongly typed number drops the whole header: a good width and
    // height are not kept beside orientation 256.
    const TCase cases[] = {
        {R"("width": 4000, "height": 3000, "orientation": 8)", TSourceHeader{4000, 3000, 8}},
        {R"("width": 4000, "height": 3000)", std::nullopt},
        {R"("width": 4000, "height": 3000, "orientation": 256)", std::nullopt},
        {R"("width": -1, "height": 3000, "orientation": 1)", std::nullopt},
        {R"("width": "4000", "height": 3000, "orientation": 1)", std::nullopt},
        {R"("width": 4000, "height": 3000, "orientation": [1])", std::nullopt},
    };
    const std::string hash(32, 'a');
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string text = R"({"format": 1, "files": {"/f.jpg": {"size": 1, "mtime": 2, "ctime": 3, "inode": 4,
            "device": 5, "hash": ")" +
                                 hash + R"(", )" + c.fields + "}}}";
        const TCachedHashes records = ParseSourceHashCache(text);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.at("/f.jpg").hash, hash);
        EXPECT_EQ(records.at("/f.jpg").header, c.header);
    }
}

}  // namespace
}  // namespace galerie::cli
