// galerie-cli against a manifest written by someone else into a shared output folder, and
// a damaged hash cache: deep nesting and bracket floods are refused (the manifest) or
// ignored (the cache) without a crash and within a small memory limit; a full run replaces
// the damaged manifest so that updates work again; the cache is the user's alone.
#include <sys/stat.h>

#include "cli/update_fixture.h"
#include "fuzz/update_records_samples.h"
#include "gallery/update/manifest.h"

namespace galerie::test {
namespace {

constexpr rlim_t kMiB = 1024 * 1024;
// Far below what reading the floods below as a whole document would take.
constexpr rlim_t kAddressSpace = 512 * kMiB;
// What a run that read the sixty megabytes and kept little more may hold at most.
constexpr long kMostResidentKiB = 256 * 1024;

// Sixty megabytes of opening brackets.
std::vector<std::uint8_t> BracketFlood() { return std::vector<std::uint8_t>(60 * kMiB, '['); }

// A manifest whose one recipe nests a hundred thousand deep (600 KB).
std::string DeepManifest() { return R"({"format":1,"recipes":[)" + samples::Nested("[\n ", 100000, "", "]\n ") + "]}"; }

class HostileRecords : public UpdateFixture {
public:
    std::string Manifest() const { return Out() + galerie::kManifestName; }
    std::string CacheFile() const { return Cache() + "/galerie/source-hashes.json"; }

    TCliResult Limited(std::vector<std::string> more) const {
        std::vector<std::string> all = {"-o", Out()};
        all.insert(all.end(), more.begin(), more.end());
        all.insert(all.end(), list.begin(), list.end());
        return RunCli(all, dir, std::chrono::seconds(120), kAddressSpace);
    }
};

TEST_F(HostileRecords, ADeeplyNestedManifestIsRefusedByAnUpdateAndReplacedByAFullRun) {
    ASSERT_EQ(Full().exitCode, 0);
    const std::string deep = DeepManifest();
    ASSERT_GE(deep.size(), 600000u);
    WriteWholeFile(Manifest(), {deep.begin(), deep.end()});
    const auto before = FilesBelow(Out());

    const TCliResult update = Update();
    EXPECT_EQ(update.signal, 0);
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_NE(update.err.find("Záznam galerie \"" + Manifest() + "\" je poškozený (příliš hluboké vnoření)"),
              std::string::npos)
        << update.err;
    EXPECT_EQ(FilesBelow(Out()), before);

    const TCliResult full = Full();
    EXPECT_EQ(full.signal, 0);
    ASSERT_EQ(full.exitCode, 0) << full.err;
    EXPECT_NE(full.err.find("poškozený záznam je nahrazen novým"), std::string::npos) << full.err;
    EXPECT_NE(SlurpText(Manifest()), deep);

    list.pop_back();  // the next update deletes what the replacing record names
    const TCliResult again = Update();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.out).deleted, 2) << again.out;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(HostileRecords, AManifestOfABracketFloodIsRefusedWithinAMemoryLimit) {
    if (AddressSanitizerBuild()) GTEST_SKIP() << "address-space limits do not work with AddressSanitizer";
    ASSERT_EQ(Full().exitCode, 0);
    WriteWholeFile(Manifest(), BracketFlood());
    const auto before = FilesBelow(Out());

    const TCliResult update = Limited({"--update"});
    EXPECT_EQ(update.signal, 0);
    EXPECT_FALSE(update.timedOut);
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_LT(update.maxRssKiB, kMostResidentKiB);
    EXPECT_NE(update.err.find("je poškozený (příliš hluboké vnoření)"), std::string::npos) << update.err;
    EXPECT_TRUE(FilesBelow(Out()) == before);

    const TCliResult full = Limited({});
    EXPECT_EQ(full.signal, 0);
    EXPECT_FALSE(full.timedOut);
    EXPECT_EQ(full.exitCode, 0) << full.err;
    EXPECT_LT(fs::file_size(Manifest()), 100000u);  // the run's own record took its place
}

TEST_F(HostileRecords, ACacheOfABracketFloodIsIgnoredWithinAMemoryLimit) {
    if (AddressSanitizerBuild()) GTEST_SKIP() << "address-space limits do not work with AddressSanitizer";
    ASSERT_EQ(Full().exitCode, 0);
    WriteWholeFile(CacheFile(), BracketFlood());
    std::swap(list[0], list[1]);

    const TCliResult update = Limited({"--update"});
    EXPECT_EQ(update.signal, 0);
    EXPECT_FALSE(update.timedOut);
    ASSERT_EQ(update.exitCode, 0) << update.err;
    EXPECT_LT(update.maxRssKiB, kMostResidentKiB);
    EXPECT_EQ(SummaryOf(update.out).converted, 0) << update.out;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
    // Hashed again and written anew.
    EXPECT_NE(SlurpText(CacheFile()).find("dovolena-u-more-1.jpg"), std::string::npos);

    WriteWholeFile(CacheFile(), BracketFlood());
    const TCliResult full = Limited({});
    EXPECT_EQ(full.signal, 0);
    EXPECT_FALSE(full.timedOut);
    EXPECT_EQ(full.exitCode, 0) << full.err;
    EXPECT_LT(full.maxRssKiB, kMostResidentKiB);
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The cache lists the user's photographs: nobody else may read it, whatever the umask.
TEST_F(HostileRecords, TheCacheIsTheUsersAloneWhateverTheUmask) {
    const mode_t before = ::umask(022);
    const TCliResult first = Full();
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(ModeOf(Cache()), 0700u);  // a missing parent, made by the program
    EXPECT_EQ(ModeOf(Cache() + "/galerie"), 0700u);
    EXPECT_EQ(ModeOf(CacheFile()), 0600u);

    // Rights from an older version are taken back at the next write.
    fs::permissions(Cache() + "/galerie", fs::perms(0755));
    fs::permissions(CacheFile(), fs::perms(0644));
    list.push_back(NewPhoto("nova.jpg", 200, 300));
    const TCliResult update = Update();
    ::umask(before);
    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(ModeOf(Cache() + "/galerie"), 0700u);
    EXPECT_EQ(ModeOf(CacheFile()), 0600u);
    EXPECT_NE(SlurpText(CacheFile()).find("nova.jpg"), std::string::npos);
}

}  // namespace
}  // namespace galerie::test
