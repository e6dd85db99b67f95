// One run per gallery: a run that would change the output folder while another holds it
// says so in Czech, exits 1 and leaves every file as it was; a lock file that is not the
// program's own (a symbolic link, a FIFO, a folder) is refused the same way, and its
// target is never touched. Two runs started together leave one clean gallery.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "cli/update_fixture.h"
#include "gallery/update/manifest.h"

namespace galerie::test {
namespace {

struct TRunKind {
    const char* name;
    std::vector<std::string> options;
};

const TRunKind kChangingRuns[] = {
    {"full", {}},
    {"full_on_two_jobs_keeping_going", {"-j2", "-k"}},
    {"update", {"--update"}},
    {"update_keeping_going", {"--update", "-k"}},
};

class GalleryLock : public UpdateFixture {
public:
    void SetUp() override {
        UpdateFixture::SetUp();
        const TCliResult first = Full();
        ASSERT_EQ(first.exitCode, 0) << first.err;
        // Another width: any run that went ahead would write other images.
        options = {"--width", "500"};
    }
    std::string LockPath() const { return Out() + "galerie.lock"; }
    std::string Busy() const {
        return "galerie-cli: Na galerii „" + Out() + "“ právě pracuje jiný běh programu; zkuste to později.\n";
    }
    std::string Refused(const std::string& what) const {
        return "galerie-cli: Zámek galerie „" + LockPath() + "“ " + what +
               "; galerie zůstává beze změny. Smažte ho a spusťte galerie-cli znovu.\n";
    }
    // Each changing run is refused with `message`, and the gallery stays as it was.
    void ExpectEveryChangingRunRefused(const std::string& message) {
        const auto before = FilesBelow(Out());
        for (const TRunKind& kind : kChangingRuns) {
            SCOPED_TRACE(kind.name);
            const TCliResult r = Run(Out(), kind.options);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, message);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(FilesBelow(Out()), before);
        }
    }
};

// The lock as another run holds it.
class THeldLock {
public:
    explicit THeldLock(const std::string& path) : file_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    bool Held() const { return file_.Get() >= 0 && ::flock(file_.Get(), LOCK_EX | LOCK_NB) == 0; }

private:
    TFileDescriptor file_;
};

TEST_F(GalleryLock, ARunWhileAnotherHoldsTheGalleryChangesNothing) {
    {
        const THeldLock other(LockPath());
        ASSERT_TRUE(other.Held());  // the first run let it go when it ended
        ExpectEveryChangingRunRefused(Busy());

        // A dry run changes nothing and takes no lock.
        const TCliResult dry = Update({"--dry-run"});
        EXPECT_EQ(dry.exitCode, 0) << dry.err;
        // The four wide photographs, whose display images the narrower width reaches.
        EXPECT_NE(dry.out.find("Převedlo by se fotografií: 4,"), std::string::npos) << dry.out;
    }
    const TCliResult after = Update();
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(GalleryLock, ALockFileThatIsNoFileOfTheProgramsIsRefusedAndLeftAlone) {
    const std::string target = dir.File("soukrome.txt");
    WriteWholeFile(target, {'E', 'v', 'a'});
    struct TPlanted {
        const char* name;
        void (*plant)(const std::string& lock, const std::string& target);
        const char* what;
    };
    const TPlanted planted[] = {
        {"a link to a file", [](const std::string& l, const std::string& t) { fs::create_symlink(t, l); },
         "je symbolický odkaz"},
        {"a link to nothing", [](const std::string& l, const std::string& t) { fs::create_symlink(t + ".new", l); },
         "je symbolický odkaz"},
        {"a link to a folder",
         [](const std::string& l, const std::string& t) { fs::create_symlink(fs::path(t).parent_path(), l); },
         "je symbolický odkaz"},
        {"a FIFO", [](const std::string& l, const std::string&) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); },
         "není obyčejný soubor"},
        {"a folder", [](const std::string& l, const std::string&) { fs::create_directory(l); }, "není obyčejný soubor"},
    };
    for (const TPlanted& p : planted) {
        SCOPED_TRACE(p.name);
        fs::remove(LockPath());
        p.plant(LockPath(), target);
        ExpectEveryChangingRunRefused(Refused(p.what));
        EXPECT_EQ(SlurpText(target), "Eva");
        EXPECT_FALSE(fs::exists(target + ".new"));
        fs::remove(LockPath());
    }
}

// The lock file is no output: no manifest record can claim it, so no update moves,
// replaces or deletes it.
TEST_F(GalleryLock, TheLockFileIsNeverAnOutputName) {
    EXPECT_EQ(galerie::NormalOutputName("galerie.lock"), "");
    EXPECT_EQ(galerie::NormalOutputName("./galerie.lock"), "");
    EXPECT_EQ(galerie::NormalOutputName("obr/galerie.lock"), "obr/galerie.lock");
}

// Two runs started together into one gallery, round after round with the photographs in
// another order (and, for updates, number), so that each run renames, converts and deletes: each run
// either finishes or is turned away with the Czech message, and the gallery is the fresh
// run's with no temporary left.
TEST_F(GalleryLock, TwoRunsAtOnceLeaveOneCleanGallery) {
    const std::vector<std::string> photographs = list;
    options.clear();
    for (const char* mode : {"--update", "-j2"}) {
        for (std::size_t round = 0; round < 8; ++round) {
            SCOPED_TRACE(std::string(mode) + " round " + std::to_string(round));
            list = photographs;
            std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(round % list.size()), list.end());
            // A full run leaves the images of photographs dropped from the list; an update
            // deletes them.
            if (std::string(mode) == "--update") list.resize(3 + round % 4);
            std::vector<std::string> args = {"-o", Out(), mode};
            args.insert(args.end(), list.begin(), list.end());
            TempDir logs[2];
            TCliResult results[2];
            {
                std::jthread first([&] { results[0] = RunCli(args, logs[0]); });
                std::jthread second([&] { results[1] = RunCli(args, logs[1]); });
            }
            int finished = 0;
            for (const TCliResult& r : results) {
                if (r.exitCode == 0) {
                    ++finished;
                } else {
                    EXPECT_EQ(r.exitCode, 1);
                    EXPECT_EQ(r.err, Busy());
                }
            }
            EXPECT_GE(finished, 1);
            EXPECT_EQ(TemporaryFilesIn(Out()), std::vector<std::string>());
            EXPECT_TRUE(FilesBelow(Out()) == FreshTree()) << "the gallery differs from the fresh run's";
        }
    }
}

}  // namespace
}  // namespace galerie::test
