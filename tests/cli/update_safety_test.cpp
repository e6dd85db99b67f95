// What an update must never do: publish where the photographs come from, delete a file the
// program did not make, trust a manifest it cannot read, or change anything in a dry run.
#include <pwd.h>
#include <unistd.h>

#include "cli/in_process_update.h"
#include "cli/update_fixture.h"
#include "gallery/update/manifest.h"
#include "platform/errors.h"
#include "platform/replace_file.h"

namespace galerie::test {
namespace {

using UpdateSafety = UpdateFixture;

std::string ManifestOf(const std::string& out) { return SlurpText(out + galerie::kManifestName); }

TEST_F(UpdateSafety, TheManifestNamesNoSourceFolderFileUserOrHost) {
    ASSERT_EQ(Full().exitCode, 0);
    std::reverse(list.begin(), list.end());
    list.push_back(NewPhoto("tajna-schuzka.jpg", 320, 240));
    ASSERT_EQ(Update().exitCode, 0);

    const std::string manifest = ManifestOf(Out());
    ASSERT_NE(manifest.find("obr/007.jpg"), std::string::npos);  // it does describe the outputs
    std::vector<std::string> secrets = {dir.Slash(), "fotky-jany", "dovolena", "babicka", "tajna", "cache"};
    if (const passwd* user = ::getpwuid(::getuid()); user && std::string(user->pw_name).size() >= 3)
        secrets.push_back(user->pw_name);
    if (char host[256] = {}; ::gethostname(host, sizeof host - 1) == 0 && std::string(host).size() >= 3)
        secrets.push_back(host);
    for (const auto& secret : secrets) EXPECT_EQ(manifest.find(secret), std::string::npos) << secret;
    // The paths are kept in the user's own cache instead.
    EXPECT_NE(SlurpText(Cache() + "/galerie/source-hashes.json").find("tajna-schuzka.jpg"), std::string::npos);
}

TEST_F(UpdateSafety, ADeletedCacheOnlyCostsHashingTheSourcesAgain) {
    ASSERT_EQ(Full().exitCode, 0);
    fs::remove_all(Cache());
    std::swap(list[0], list[5]);
    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(SummaryOf(update.out).converted, 0);
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
    EXPECT_TRUE(fs::exists(Cache() + "/galerie/source-hashes.json"));
}

TEST_F(UpdateSafety, FilesTheProgramDidNotMakeSurvive) {
    ASSERT_EQ(Full().exitCode, 0);
    const std::map<std::string, std::string> strangers = {
        {"obr/moje-foto.jpg", "the user's own photograph"},
        {"obr/009.jpg", "a file under a name the program could have used"},
        {"index.htm.bak", "a backup of the page"},
        {"obr/006.jpg", "an output the user replaced with something else"},
    };
    for (const auto& [name, text] : strangers) WriteWholeFile(Out() + name, {text.begin(), text.end()});
    list.resize(3);  // photographs 4 to 6 leave the gallery
    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    for (const auto& [name, text] : strangers) EXPECT_EQ(SlurpText(Out() + name), text) << name;
    EXPECT_FALSE(fs::exists(Out() + "obr/004.jpg"));
    EXPECT_FALSE(fs::exists(Out() + "obr/006_nahled.jpg"));
    EXPECT_EQ(SummaryOf(update.out).deleted, 5);
}

// A photograph moved into the output folder while an update runs, a link left in its place,
// becomes the file under that name: no rename may land on it and no deletion take it.
enum class TUpdateStep { FinalRename, Deletion };

// The update's file operations, with the move made just before the first of its step.
class TPhotographMovedIn : public galerie::TUpdateFiles {
public:
    TPhotographMovedIn(TUpdateStep step, std::string photograph, std::string landed)
        : step_(step), photograph_(std::move(photograph)), landed_(std::move(landed)) {}
    void Rename(const std::string& from, const std::string& to) override {
        if (step_ == TUpdateStep::FinalRename && from.find(kTemporaryFileMarker) != std::string::npos) MoveIn();
        TUpdateFiles::Rename(from, to);
    }
    void Remove(const std::string& path) override {
        if (step_ == TUpdateStep::Deletion) MoveIn();
        TUpdateFiles::Remove(path);
    }
    bool Moved() const { return moved_; }

private:
    void MoveIn() {
        if (moved_) return;
        moved_ = true;
        fs::rename(photograph_, landed_);
        fs::create_symlink(landed_, photograph_);
    }
    TUpdateStep step_;
    std::string photograph_, landed_;
    bool moved_ = false;
};

struct TMoveIn {
    const char* name;
    std::function<void(UpdateFixture&)> edit;  // of the list, after a full run
    TUpdateStep step;
    const char* lands;  // below the output folder
};

void PrintTo(const TMoveIn& m, std::ostream* out) { *out << m.name; }

class PhotographsMovedIn : public UpdateFixture, public ::testing::WithParamInterface<TMoveIn> {};

TEST_P(PhotographsMovedIn, AreNeitherOverwrittenNorDeleted) {
    ASSERT_EQ(Full().exitCode, 0);
    GetParam().edit(*this);
    const std::string photograph = list[1], landed = Out() + GetParam().lands;
    const std::string bytes = SlurpText(photograph);
    TPhotographMovedIn files(GetParam().step, photograph, landed);
    try {
        TInProcessUpdate<>(*this).Run(&files);
    } catch (const EFCreateError&) {
        // refusing to go on is as good as going round the photograph
    }
    ASSERT_TRUE(files.Moved());
    EXPECT_EQ(SlurpText(landed), bytes);
}

const TMoveIn kMovesIn[] = {
    {"OntoAStaleOutput", [](UpdateFixture& f) { f.list.resize(3); }, TUpdateStep::Deletion, "obr/006.jpg"},
    {"OntoTheTargetOfAMove", [](UpdateFixture& f) { f.list.insert(f.list.begin(), f.NewPhoto("nova.jpg", 200, 300)); },
     TUpdateStep::FinalRename, "obr/007.jpg"},
};

INSTANTIATE_TEST_SUITE_P(Table, PhotographsMovedIn, ::testing::ValuesIn(kMovesIn),
                         [](const auto& info) { return std::string(info.param.name); });

// A new photograph kept in the image folder under the name of its own display image: the
// conversion refuses to overwrite it, and -k leaves the photograph out, but not by deleting it.
TEST_F(UpdateSafety, KeepGoingNeverRemovesAPhotographUnderItsOwnOutputName) {
    ASSERT_EQ(Full().exitCode, 0);
    const std::string stored = Out() + "obr/007.jpg";
    const std::vector<std::uint8_t> bytes = EncodeBaseline(PatternBitmap(200, 300));
    WriteWholeFile(stored, bytes);
    list.push_back(stored);
    const TCliResult r = Update({"-k"});
    EXPECT_EQ(r.exitCode, 3) << r.err;  // written, with a photograph left out
    EXPECT_NE(r.err.find("Fotografie 7 (" + stored + ") vynechána"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadWholeFile(stored) == bytes);
}

struct TBadManifest {
    const char* name;
    std::function<std::string(const std::string& good)> make;
    const char* says;
    bool keptByAFullRun = false;  // a newer version's; a damaged one is replaced
};

void PrintTo(const TBadManifest& bad, std::ostream* out) { *out << bad.name; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class BadManifests : public UpdateFixture, public ::testing::WithParamInterface<TBadManifest> {};

TEST_P(BadManifests, AreRefusedByAnUpdateAndReplacedOrLeftAloneByAFullRun) {
    ASSERT_EQ(Full().exitCode, 0);
    const std::string bad = GetParam().make(ManifestOf(Out()));
    WriteWholeFile(Out() + galerie::kManifestName, {bad.begin(), bad.end()});
    const auto before = FilesBelow(Out());

    list.pop_back();
    const TCliResult update = Update();
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_NE(update.err.find("Záznam galerie"), std::string::npos) << update.err;
    EXPECT_NE(update.err.find(GetParam().says), std::string::npos) << update.err;
    EXPECT_EQ(FilesBelow(Out()), before);

    const TCliResult full = Full();
    EXPECT_EQ(full.exitCode, 0) << full.err;
    EXPECT_NE(full.err.find("Záznam galerie"), std::string::npos);
    if (GetParam().keptByAFullRun) {
        EXPECT_EQ(ManifestOf(Out()), bad);
        return;
    }
    EXPECT_NE(full.err.find("poškozený záznam je nahrazen novým"), std::string::npos) << full.err;
    const TCliResult again = Update();
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.out).converted, 0) << again.out;
}

const TBadManifest kBadManifests[] = {
    {"NotJson", [](const std::string&) { return std::string("obr/001.jpg\n"); }, "poškozený"},
    {"CutShort", [](const std::string& good) { return good.substr(0, good.size() / 2); }, "poškozený"},
    {"FromANewerVersion", [](const std::string& good) { return Replaced(good, "\"format\": 1", "\"format\": 2"); },
     "novější", true},
    {"ANameOutsideTheFolder",
     [](const std::string& good) {
         return Replaced(good, "\"obr/001.jpg\"", "\"../fotky-jany/dovolena-u-more-1.jpg\"");
     },
     "poškozený"},
    {"ARecipeThatIsNotThere",
     [](const std::string& good) { return Replaced(good, "\"recipe\": 0", "\"recipe\": 7000"); }, "poškozený"},
    {"AHashThatIsNoHash", [](const std::string& good) { return Replaced(good, "\"hash\": \"", "\"hash\": \"x"); },
     "poškozený"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadManifests, ::testing::ValuesIn(kBadManifests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateSafety, ADryRunTellsWhatItWouldDoAndChangesNothing) {
    ASSERT_EQ(Full().exitCode, 0);
    const auto before = FilesBelow(Out());
    const std::string cacheBefore = SlurpText(Cache() + "/galerie/source-hashes.json");
    list.erase(list.begin() + 1);
    list.push_back(NewPhoto("nova.jpg", 200, 300));
    list.push_back(list[0]);

    const TCliResult dry = Update({"--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const std::string o = Out();
    for (const std::string& line :
         {std::string("přesunout  fotografie 3–6 → 2–5"),
          "převést    fotografie 6 (nova.jpg): " + o + "obr/006_nahled.jpg, " + o + "obr/006.jpg",
          "zkopírovat " + o + "obr/001_nahled.jpg -> " + o + "obr/007_nahled.jpg",
          "stránka    " + o + "index.htm se změní",
          std::string("Převedlo by se fotografií: 1, znovu použilo: 6, smazalo souborů: 0.")})
        EXPECT_NE(dry.out.find(line + "\n"), std::string::npos) << line << "\n" << dry.out;
    EXPECT_EQ(FilesBelow(Out()), before);
    EXPECT_EQ(SlurpText(Cache() + "/galerie/source-hashes.json"), cacheBefore);

    ASSERT_EQ(Update().exitCode, 0);  // and the real update does what it said
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(UpdateSafety, ADryRunNeedsUpdate) {
    const TCliResult r = Run(Out(), {"--dry-run"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(UpdateSafety, AnUpdateThatFailedOnAPhotographIsFinishedByTheNext) {
    ASSERT_EQ(Full().exitCode, 0);
    const std::string good = SlurpText(list[3]);
    list.insert(list.begin(), NewPhoto("nova.jpg", 200, 300));
    WriteWholeFile(list[4], {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    const TCliResult failed = Update();
    ASSERT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("Fotografie 5 (" + list[4] + "): JPEG error #53."), std::string::npos) << failed.err;

    WriteWholeFile(list[4], {good.begin(), good.end()});
    const TCliResult again = Update();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
    EXPECT_TRUE(TemporaryFilesIn(Out()).empty());
}

// --update -k: a photograph that went bad since the last run is named at once and in the
// closing summary and left out with every file of its own, status 3; the folder is then
// what a full run with -k makes, and once the photograph is mended the next update makes
// the whole gallery again.
TEST_F(UpdateSafety, KeepGoingLeavesOutAPhotographThatFailsAsAFullRunDoes) {
    ASSERT_EQ(Full().exitCode, 0);
    const std::string good = SlurpText(list[2]);
    WriteWholeFile(list[2], {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    const TCliResult r = Update({"-k"});
    EXPECT_EQ(r.exitCode, 3) << r.err;  // written, with a photograph left out
    const std::string name = "Fotografie 3 (" + list[2] + ")";
    EXPECT_NE(r.err.find(name + " vynechána: JPEG error #53. (nejde o soubor JPEG)\n"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("Vynechané fotografie: 1 z 6\n  " + name + ": JPEG error #53. (nejde o soubor JPEG)\n"))
        << r.err;
    EXPECT_EQ(SummaryOf(r.out).converted, 0) << r.out;
    EXPECT_FALSE(fs::exists(Out() + "obr/003.jpg"));
    EXPECT_FALSE(fs::exists(Out() + "obr/003_nahled.jpg"));  // kept from the full run until now

    const std::string fresh = dir.Slash() + "fresh-k/";
    EXPECT_EQ(Run(fresh, {"-k"}).exitCode, 3);
    EXPECT_EQ(FilesBelow(Out()), FilesBelow(fresh));
    EXPECT_TRUE(TemporaryFilesIn(Out()).empty());

    WriteWholeFile(list[2], {good.begin(), good.end()});
    const TCliResult again = Update({"-k"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

}  // namespace
}  // namespace galerie::test
