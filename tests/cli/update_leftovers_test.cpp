// What an interrupted run leaves is cleaned by the next one: temporary files of the
// program's own pattern beside its names go (a look-alike of somebody else's stays), a
// pending list is settled, and a folder the update still writes into is never removed.
#include <sstream>

#include "cli/cli_settings.h"
#include "cli/every_step.h"
#include "cli/in_process_update.h"
#include "gallery/gallery.h"
#include "gallery/update/manifest.h"

namespace galerie::test {
namespace {

using UpdateLeftovers = UpdateFixture;

// The one-photograph galleries of a folder that used to be emptied and removed before
// the update wrote into it: "Cannot create file .../obr/x_001_nahled.jpg. No such file or
// directory."
struct TNewPrefix {
    const char* name;
    bool keepTheOldPhotograph;
};

void PrintTo(const TNewPrefix& row, std::ostream* out) { *out << row.name; }

class NewPrefixOfOnePhotograph : public UpdateFixture, public ::testing::WithParamInterface<TNewPrefix> {};

TEST_P(NewPrefixOfOnePhotograph, WritesIntoTheImageFolderItStillNeeds) {
    list.resize(1);
    ASSERT_EQ(Full().exitCode, 0);
    const std::string another = NewPhoto("jina.jpg", 200, 150);
    if (GetParam().keepTheOldPhotograph)
        list.push_back(another);
    else
        list = {another};
    options = {"--prefix", "x_"};
    const TCliResult r = Update();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Differences(FilesBelow(Out()), FreshTree()), "");
}

INSTANTIATE_TEST_SUITE_P(Table, NewPrefixOfOnePhotograph,
                         ::testing::Values(TNewPrefix{"AnotherInstead", false}, TNewPrefix{"AnotherBeside", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full run cut off by the power failing once its first image is written, before it
// takes its name: the image is left under its temporary name.
class TCutAtTheFirstImage : public TFileStepHook {
public:
    void Before(TFileStep step, const std::string& path) override {
        if (dead_ || (step == TFileStep::Rename && path.ends_with(".jpg"))) {
            dead_ = true;
            throw CannotCreateFile(path, "no power");
        }
    }

private:
    bool dead_ = false;
};

TEST_F(UpdateLeftovers, AFullRunKilledAtItsFirstImageIsRepairedByAnUpdate) {
    {
        TInProcessUpdate<> parsed(*this);
        cli::TCliSettings settings(parsed.options);
        cli::TProgressReporter progress(stderr, true, false);
        std::ostringstream messages, warnings;
        cli::TCliHost host(parsed.options.photos, progress, messages, true);
        TCutAtTheFirstImage cut;
        const TFileStepHookScope watch(cut);
        EXPECT_THROW(RunFullAndRecord(settings, host, DefaultCacheFolder(), warnings,
                                      [&] {
                                          TGallery gallery(settings, host);
                                          gallery.GenerateOrStop();
                                      }),
                     EFCreateError);
    }
    ASSERT_EQ(TemporaryFilesIn(Out() + "obr").size(), 1u);
    ASSERT_FALSE(ReadManifest(Out())->pending.empty());

    const TCliResult r = Update();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Differences(FilesBelow(Out()), FreshTree()), "");
    EXPECT_TRUE(ReadManifest(Out())->pending.empty());
}

TEST_F(UpdateLeftovers, APendingListIsSettledByAnUpdate) {
    ASSERT_EQ(Full().exitCode, 0);
    // What a run that was killed after writing these names, before recording them, leaves.
    TManifest m = *ReadManifest(Out());
    m.pending = {"obr/001.jpg", "obr/002_nahled.jpg", "obr/099.jpg"};
    WriteManifest(Out(), m);
    list.push_back(NewPhoto("nova.jpg", 120, 90));

    const TCliResult r = Update();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadManifest(Out())->pending, std::set<std::string>{});
    EXPECT_EQ(Differences(FilesBelow(Out()), FreshTree()), "");
}

// Files planted beside the gallery's names before a run, and whether the run removes them.
struct TPlanted {
    const char* name;
    bool ours;
};

const TPlanted kPlanted[] = {
    {"index.htm.~0123456789ab", true},
    {"galerie-manifest.json.~89abcdef0123", true},
    {"obr/001.jpg.~0123456789ab", true},         // beside a recorded name
    {"obr/003_nahled.jpg.~fedcba987654", true},  // beside a recorded name
    {"obr/007.jpg.~0123456789ab", true},         // beside a name only this run writes
    {"obr/moje.jpg.~0123456789ab", false},       // not a name of the program's
    {"obr/001.jpg.~moje", false},
    {"obr/001.jpg.~0123456789AB", false},   // upper-case digits
    {"obr/001.jpg.~0123456789abc", false},  // one digit too many
    {"obr/001.jpg.~0123456789a", false},    // one too few
    {"obr/001.jpg~0123456789ab", false},    // no dot
    {"obr/050.jpg.~0123456789ab", false},   // an image name no run here writes or records
    {"poznamky.txt.~0123456789ab", false},
};

class PlantedLeftovers : public UpdateFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(PlantedLeftovers, OursGoAndLookAlikesStay) {
    const bool update = GetParam();
    ASSERT_EQ(Full().exitCode, 0);
    for (const TPlanted& planted : kPlanted) WriteWholeFile(Out() + planted.name, {'x'});
    list.push_back(NewPhoto("nova.jpg", 120, 90));

    const TCliResult r = update ? Update() : Full();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto expected = FreshTree();
    for (const TPlanted& planted : kPlanted) {
        EXPECT_EQ(fs::exists(Out() + planted.name), !planted.ours) << planted.name;
        if (!planted.ours) expected[planted.name] = "x";
    }
    // A full run records what it wrote; its manifest may differ from a fresh one's.
    if (!update) expected.erase(kManifestName);
    auto now = FilesBelow(Out());
    if (!update) now.erase(kManifestName);
    EXPECT_EQ(Differences(now, expected), "");
}

INSTANTIATE_TEST_SUITE_P(Runs, PlantedLeftovers, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Update" : "FullRun"); });

}  // namespace
}  // namespace galerie::test
