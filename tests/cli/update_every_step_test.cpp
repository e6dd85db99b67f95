// An update cut off at every one of its file steps, one run per step: by the power failing
// there (nothing more is written, not even a clean-up), by an error there, or by a stop
// asked for there. After an error or a stop the published page shows either the old
// gallery or the new one, every image it links holding that gallery's bytes; after any
// of them the next update makes the folder the fresh run's, with no file more.
#include <atomic>
#include <functional>
#include <sstream>

#include "cli/every_step.h"
#include "cli/in_process_update.h"
#include "platform/errors.h"

namespace galerie::test {
namespace {

// What is done to the gallery between the full run and the update.
struct TEdit {
    const char* name;
    std::function<void(UpdateFixture&)> apply;
};

void PrintTo(const TEdit& edit, std::ostream* out) { *out << edit.name; }

std::atomic<bool> g_stopAsked{false};

// Ctrl-C as the command line sees it at its next pump, asked for by the step hook.
class TStopWhenAsked : public cli::TCliHost {
public:
    using TCliHost::TCliHost;
    void Pump() override {
        TCliHost::Pump();
        if (g_stopAsked.exchange(false) && RunState() == TRunState::Running) SetRunState(TRunState::Stopped);
    }
};

class EveryStep : public UpdateFixture, public ::testing::WithParamInterface<TEdit> {
public:
    void SetUp() override {
        // The output folder and the cache lie in memory where there is such a file system:
        // every file a run writes is synced to the disk, and there are many runs here.
        fs::create_directories(memory_.Path() / "web");
        fs::create_directory_symlink(memory_.Path() / "web", Out().substr(0, Out().size() - 1));
        fs::create_directories(memory_.Path() / "cache");
        fs::create_directory_symlink(memory_.Path() / "cache", Cache());
        fs::create_directories(memory_.Path() / "fresh");
        fs::create_directory_symlink(memory_.Path() / "fresh", dir.Slash() + "fresh-0");
        UpdateFixture::SetUp();
        // Four small photographs, small images: each of the many runs is quick.
        list = {NewPhoto("mala-1.jpg", 120, 90), NewPhoto("mala-2.jpg", 90, 120), NewPhoto("mala-3.jpg", 100, 100),
                NewPhoto("mala-4.jpg", 130, 70)};
        options = {"--width", "96", "--height", "96", "--preview-width", "32", "--preview-height", "32"};
        ASSERT_EQ(Full().exitCode, 0);
        oldGallery_ = FilesBelow(Out());
        fs::copy(Out(), Start(), fs::copy_options::recursive);
        GetParam().apply(*this);
        newGallery_ = FreshTree();
    }

    std::string Start() const { return memory_.Slash() + "start/"; }
    void Restore() {
        for (const auto& entry : fs::directory_iterator(Out())) fs::remove_all(entry.path());
        fs::copy(Start(), Out(), fs::copy_options::recursive);
    }

    // The update, cut at step `at` as `cut` says; false when it finished before that step.
    bool CutAt(int at, TStepCut cut) {
        Restore();
        g_stopAsked = false;
        TStepCutter cutter(at, cut, [] { g_stopAsked = true; });
        std::ostringstream warnings;
        ended_ = false;
        {
            const TFileStepHookScope watch(cutter);
            try {
                TInProcessUpdate<TStopWhenAsked>(*this).Run(nullptr, &warnings);
            } catch (const std::exception&) {
                ended_ = true;  // the folder it leaves is checked, and what it said of it
            }
        }
        said_ = warnings.str();
        return cutter.Reached();
    }

    // The page is the old gallery's or the new one's, and every file it links holds what
    // that gallery shows there (when both pages are the same, what either shows).
    void ExpectAWholeGalleryShown(int at) {
        const auto now = FilesBelow(Out());
        const auto page = now.find("index.htm");
        ASSERT_NE(page, now.end()) << "step " << at;
        std::vector<const std::map<std::string, std::string>*> shown;
        for (const auto* gallery : {&oldGallery_, &newGallery_})
            if (page->second == gallery->at("index.htm")) shown.push_back(gallery);
        ASSERT_FALSE(shown.empty()) << "step " << at << ": the page is neither gallery's";
        // An update that ended early said which gallery the page shows.
        if (ended_ && shown.size() == 1) {
            const char* says = shown[0] == &oldGallery_ ? "původní fotografie" : "galerie je aktualizovaná";
            EXPECT_NE(said_.find(says), std::string::npos) << "step " << at << ": " << said_;
        }
        for (const auto* gallery : shown)
            for (const auto& [name, bytes] : *gallery) {
                if (name == galerie::kManifestName) continue;
                const auto file = now.find(name);
                bool right = false;
                for (const auto* either : shown)
                    right = right || (file != now.end() && file->second == either->at(name));
                EXPECT_TRUE(right) << "step " << at << ": " << name << " shows another photograph or nothing";
            }
    }

    void ExpectTheNextUpdateMakesTheFreshRun(int at) {
        EXPECT_NO_THROW(TInProcessUpdate<>(*this).Run()) << "step " << at;
        EXPECT_EQ(Differences(FilesBelow(Out()), newGallery_), "") << "step " << at;
    }

private:
    static fs::path MemoryOrTemporary() {
        return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    }
    TempDir memory_{MemoryOrTemporary()};
    bool ended_ = false;  // the last cut update ended with an exception
    std::string said_;    // and its warnings
    std::map<std::string, std::string> oldGallery_, newGallery_;
};

TEST_P(EveryStep, LeavesATruePageAndAFolderTheNextUpdateRepairs) {
    int steps = 0;
    for (; CutAt(steps + 1, TStepCut::PowerLoss); ++steps) ExpectTheNextUpdateMakesTheFreshRun(steps + 1);
    ASSERT_GE(steps, 5);  // the update took steps, and each was cut once

    for (int at = 1; at <= steps; ++at) {
        ASSERT_TRUE(CutAt(at, TStepCut::Error));
        ExpectAWholeGalleryShown(at);
        ExpectTheNextUpdateMakesTheFreshRun(at);
    }
    for (int at = 1; at <= steps; ++at) {
        ASSERT_TRUE(CutAt(at, TStepCut::Stop));
        ExpectAWholeGalleryShown(at);
        EXPECT_TRUE(TemporaryFilesIn(Out()).empty()) << "step " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EveryStep,
    ::testing::Values(TEdit{"InsertionAtTheFront",
                            [](UpdateFixture& t) { t.list.insert(t.list.begin(), t.NewPhoto("nova.jpg", 90, 60)); }},
                      TEdit{"Removal", [](UpdateFixture& t) { t.list.erase(t.list.begin() + 1); }},
                      TEdit{"PrefixWithANewPhotograph",
                            [](UpdateFixture& t) {
                                t.options.insert(t.options.end(), {"--prefix", "x_"});
                                t.list.push_back(t.NewPhoto("nova.jpg", 60, 90));
                            }},
                      TEdit{"DisplaySize", [](UpdateFixture& t) { t.options[1] = "80"; }},
                      TEdit{"ACopyOfADuplicate", [](UpdateFixture& t) { t.list.push_back(t.list[0]); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie::test
