// The readers of --update's manifest and hash cache on their own: files as the program
// writes them read as before, nesting up to the limit read where the format allows it,
// deeper nesting and bracket floods refused (the manifest) or taken as no cache; and the
// cache's folder and file kept for the user alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "common/temp_dir.h"
#include "fuzz/update_records_samples.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/manifest.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/source_hash_cache_file.h"
#include "platform/files.h"

namespace galerie::cli {
namespace {

namespace fs = std::filesystem;
using samples::DeepRecipeManifest;
using samples::HashText;
using samples::Nested;

const std::string kPath = "web/galerie-manifest.json";
// The deepest nesting read, as the README promises it.
constexpr int kLimit = 64;

// The error's text, or nothing when the manifest was read.
std::optional<std::string> RefusalOf(const std::string& text) {
    try {
        (void)ParseManifest(text, kPath);
        return std::nullopt;
    } catch (const EManifestError& e) {
        return std::string(e.what());
    }
}

TEST(BoundedManifest, AManifestAsTheProgramWritesItIsReadAsBefore) {
    const TManifest m = ParseManifest(samples::ManifestText(2), kPath);
    ASSERT_EQ(m.outputs.size(), 4u);
    EXPECT_EQ(m.outputs[1], (TOutputRecord{"obr/001_nahled.jpg", HashText(3), HashText(1000001),
                                           R"({"conversion":1,"enlarge":true,"height":120,"kind":"preview",)"
                                           R"("orientation":"quarter","rotate":true,"width":120})"}));
    EXPECT_EQ(m.outputs[2].recipe,
              R"({"conversion":1,"enlarge":true,"height":800,"kind":"display","orientation":"quarter","rotate":true,)"
              R"("watermark":{"bold":false,"color":0,"font":"Courier New","italic":false,"pixelSize":15,)"
              R"("text":"Jana ©","visibility":1},"width":800})");
    EXPECT_TRUE(m.pending.empty());
    // What the program writes for it is read back the same.
    const TManifest again = ParseManifest(ManifestText(m), kPath);
    EXPECT_EQ(again.outputs, m.outputs);
    EXPECT_EQ(again.pending, m.pending);
}

// Sections that are objects are taken in key order, a single name as one, and a repeated
// key keeps its last value: as the whole document was read before.
TEST(BoundedManifest, TheLooserFormsReadBeforeAreReadTheSame) {
    const std::string h = HashText(7);
    const TManifest m = ParseManifest(R"({"format":1,"recipes":{"b":{"x":2},"a":{"x":1,"x":3}},)"
                                      R"("outputs":{"k":{"file":"b.jpg","hash":")" +
                                          h + R"(","source":")" + h +
                                          R"(","recipe":1.9,"extra":[[{"deep":[]}]]},)"
                                          R"("j":{"file":"a.jpg","hash":")" +
                                          h + R"(","source":")" + h + R"(","recipe":0}},"pending":"c.jpg"})",
                                      kPath);
    EXPECT_EQ(m.outputs, (std::vector<TOutputRecord>{{"a.jpg", h, h, R"({"x":3})"}, {"b.jpg", h, h, R"({"x":2})"}}));
    EXPECT_EQ(m.pending, (std::set<std::string>{"c.jpg"}));
}

struct TManifestCase {
    const char* name;
    std::string text;
    const char* refusal;  // a part of the error, or null when the manifest is read
};

void PrintTo(const TManifestCase& c, std::ostream* os) { *os << c.name; }

class BoundedManifestCases : public ::testing::TestWithParam<TManifestCase> {};

TEST_P(BoundedManifestCases, AreReadOrRefusedWithTheirReason) {
    const std::optional<std::string> refusal = RefusalOf(GetParam().text);
    if (!GetParam().refusal) {
        EXPECT_EQ(refusal, std::nullopt);
        return;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->find("Záznam galerie \"" + kPath + "\""), 0u) << *refusal;
    EXPECT_NE(refusal->find(GetParam().refusal), std::string::npos) << *refusal;
}

const std::string kHash = HashText(1);
const std::string kOutputStart = R"({"format":1,"recipes":[{}],"pending":[],"outputs":[{"file":"a.jpg","hash":")" +
                                 kHash + R"(","source":")" + kHash + R"(","recipe":0,"extra":)";

const TManifestCase kManifestCases[] = {
    // The top object, the recipes and the recipe: a recipe may nest 61 deeper.
    {"ARecipeNestedToTheLimit", DeepRecipeManifest(kLimit - 3), nullptr},
    {"ARecipeNestedBeyondTheLimit", DeepRecipeManifest(kLimit - 2), "(příliš hluboké vnoření)"},
    // An output's member the program does not know is passed over, at any depth up to the limit.
    {"AnUnknownMemberOfAnOutputNestedToTheLimit", kOutputStart + Nested("[", kLimit - 3, "", "]") + "}]}", nullptr},
    {"AnUnknownMemberOfAnOutputNestedBeyondTheLimit", kOutputStart + Nested("[", kLimit - 2, "", "]") + "}]}",
     "(příliš hluboké vnoření)"},
    {"ARecipeNestedAHundredThousandDeep",
     R"({"format":1,"recipes":[)" + Nested("[", 100000, "", "]") + R"(],"outputs":[],"pending":[]})",
     "(příliš hluboké vnoření)"},
    {"EightMegabytesOfOpeningBrackets", std::string(8 << 20, '['), "(příliš hluboké vnoření)"},
    {"ObjectsNestedBeyondTheLimit", Nested("{\"a\":", 1000, "1", "}"), "(příliš hluboké vnoření)"},
    // The format is known before the nesting: a newer program's file is never taken for damage.
    {"ANewerVersionNestedBeyondTheLimit", R"({"format":2,"x":)" + Nested("[", 100, "", "]") + "}", "novější verze"},
    {"BracketsThatNeverClose", R"({"format":1,"recipes":[[[[)", "(neplatný obsah)"},
    {"ARecipeThatIsNoObject", R"({"format":1,"recipes":[[]],"outputs":[],"pending":[]})", "(předpis není objekt)"},
    // One recipe of a megabyte copied into a hundred outputs: more than the file's size allows.
    {"ARecipeCopiedBeyondTheBudget",
     R"({"format":1,"recipes":[{"t":")" + std::string(1 << 20, 'x') + R"("}],"pending":[],"outputs":[)" +
         [] {
             std::string outputs;
             for (int i = 0; i < 100; ++i)
                 outputs += std::string(i ? "," : "") + R"({"file":"f)" + std::to_string(i) + R"(","hash":")" + kHash +
                            R"(","source":")" + kHash + R"(","recipe":0})";
             return outputs;
         }() +
         "]}",
     "(příliš velký)"},
};

INSTANTIATE_TEST_SUITE_P(Table, BoundedManifestCases, ::testing::ValuesIn(kManifestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedManifest, ANewerVersionIsToldApartFromDamage) {
    EXPECT_THROW(ParseManifest(R"({"format":2,"recipes":[],"outputs":[],"pending":[]})", kPath), ENewerManifest);
    try {
        ParseManifest("[", kPath);
        ADD_FAILURE() << "a damaged manifest was read";
    } catch (const ENewerManifest&) {
        ADD_FAILURE() << "damage taken for a newer version";
    } catch (const EManifestError&) {
    }
}

TEST(BoundedCache, ACacheAsTheProgramWritesItIsReadAsBefore) {
    const TCachedHashes cache = ParseSourceHashCache(samples::CacheText(3, "/foto/"));
    ASSERT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.at("/foto/IMG_10002.jpg"),
              (TCachedHash{{3000002, 1797537273542997972, 1797537273547995175, 5308452, 65024}, HashText(2), {}}));
}

struct TCacheCase {
    const char* name;
    std::string text;
    std::size_t records;  // read from it
};

void PrintTo(const TCacheCase& c, std::ostream* os) { *os << c.name; }

class BoundedCacheCases : public ::testing::TestWithParam<TCacheCase> {};

TEST_P(BoundedCacheCases, AreReadOrTakenAsNoCache) {
    EXPECT_EQ(ParseSourceHashCache(GetParam().text).size(), GetParam().records);
}

const std::string kRecordStart =
    R"({"format":1,"files":{"/a.jpg":{"size":1,"mtime":2,"ctime":3,"inode":4,"device":5,"hash":")" + kHash +
    R"(","extra":)";

const TCacheCase kCacheCases[] = {
    {"AnUnknownMemberNestedToTheLimit", kRecordStart + Nested("[", kLimit - 3, "", "]") + "}}}", 1},
    {"AnUnknownMemberNestedBeyondTheLimit", kRecordStart + Nested("[", kLimit - 2, "", "]") + "}}}", 0},
    {"ARecordNestedAHundredThousandDeep",
     R"({"format":1,"files":{"/a.jpg":)" + Nested("{\"a\":", 100000, "1", "}") + "}}", 0},
    {"EightMegabytesOfOpeningBrackets", std::string(8 << 20, '['), 0},
    {"ACacheCutShort", samples::CacheText(3).substr(0, 200), 0},
    // The same path again replaces the damaged record before it.
    {"ADamagedRecordReplacedByALaterOne",
     R"({"format":1,"files":{"/a.jpg":7,"/a.jpg":{"size":1,"mtime":2,"ctime":3,"inode":4,"device":5,"hash":")" + kHash +
         R"("}}})",
     1},
    // Millions of damaged records under different paths: beyond what the file's size allows.
    {"AFloodOfRecords",
     [] {
         std::string text = R"({"format":1,"files":{)";
         for (int i = 0; i < 2000000; ++i) text += "\"" + std::to_string(i) + "\":0,";
         return text + R"("x":0}})";
     }(),
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, BoundedCacheCases, ::testing::ValuesIn(kCacheCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cache names the user's photographs: its folder is the user's alone, its file too,
// whatever the umask and whatever rights they had before.
TEST(CachePermissions, TheFolderAndFileAreTheUsersAlone) {
    test::TempDir dir;
    const std::string photo = dir.File("foto.jpg");
    WriteWholeFile(photo, {1, 2, 3});
    const std::string parent = dir.Slash() + "cache/";
    const std::string folder = parent + "galerie/";
    const mode_t umaskBefore = ::umask(022);
    auto modeOf = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    {
        TSourceHashCache cache(folder);
        cache.HashOf(photo);
        cache.Save();
    }
    EXPECT_EQ(modeOf(parent), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + TSourceHashCache::kFileName), 0600u);

    fs::permissions(folder, fs::perms(0755));
    fs::permissions(folder + TSourceHashCache::kFileName, fs::perms(0644));
    WriteWholeFile(photo, {4, 5, 6, 7});
    {
        TSourceHashCache cache(folder);
        cache.HashOf(photo);
        cache.Save();
    }
    ::umask(umaskBefore);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + TSourceHashCache::kFileName), 0600u);
    EXPECT_EQ(TSourceHashCache(folder).HashOf(photo), HashBytes("\x04\x05\x06\x07", 4));
}

}  // namespace
}  // namespace galerie::cli
