// An update interrupted anywhere (a stop request, a fault while files are renamed, the
// power failing then) leaves a folder that the next update turns into the fresh run's.
#include "cli/in_process_update.h"
#include "platform/errors.h"

namespace galerie::test {
namespace {

// Asks for a stop once the second photograph of the update has been converted.
class TStopAfterTwo : public cli::TCliHost {
public:
    using TCliHost::TCliHost;
    void SetProgressPosition(int position) override {
        TCliHost::SetProgressPosition(position);
        if (position == 1) SetRunState(TRunState::Stopped);  // what Ctrl-C does at the next pump
    }
};

class UpdateInterruption : public UpdateFixture {
public:
    // An edit with renames, new photographs and conversions of every display image.
    void EditMuch() {
        std::swap(list[0], list[3]);
        list.insert(list.begin(), {NewPhoto("nova-1.jpg", 300, 200), NewPhoto("nova-2.jpg", 200, 300)});
        options = {"--width", "500"};
    }
    void ExpectTheNextUpdateFinishesTheWork() {
        const TCliResult again = Update();
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(FilesBelow(Out()), FreshTree());
        EXPECT_TRUE(TemporaryFilesIn(Out()).empty());
    }
};

TEST_F(UpdateInterruption, AStopRequestMidList) {
    ASSERT_EQ(Full().exitCode, 0);
    EditMuch();
    TInProcessUpdate<TStopAfterTwo> update(*this);
    EXPECT_THROW(update.Run(), EAbort);
    EXPECT_TRUE(TemporaryFilesIn(Out()).empty());

    // Of the six conversions (the two new photographs, the four display images the narrower
    // width reaches), the first goes to a name no link uses and is kept and recorded; the
    // second waited under a temporary name for a name the old page still links, and the stop
    // discarded it. The next update does the other five.
    const TCliResult again = Update();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.out).converted, 5);
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

// Renames that fail at one point: with an error the program sees (and records what it has
// done), or with the power failing (nothing more is written, not even the manifest).
class TFaultyFiles : public galerie::TUpdateFiles {
public:
    TFaultyFiles(int renamesBefore, bool afterTheRename, bool powerLoss)
        : left_(renamesBefore), after_(afterTheRename), powerLoss_(powerLoss) {}
    void Rename(const std::string& from, const std::string& to) override {
        Dead();
        if (left_-- > 0) return TUpdateFiles::Rename(from, to);
        if (after_) TUpdateFiles::Rename(from, to);
        failed_ = true;
        throw CannotCreateFile(to, "injected fault");
    }
    void Remove(const std::string& path) override {
        Dead();
        TUpdateFiles::Remove(path);
    }
    void WriteManifest(const std::string& folder, const galerie::TManifest& manifest) override {
        Dead();
        TUpdateFiles::WriteManifest(folder, manifest);
    }
    bool Failed() const { return failed_; }

private:
    void Dead() const {
        if (failed_ && powerLoss_) throw CannotCreateFile("", "no power");
    }
    int left_;
    bool after_, powerLoss_, failed_ = false;
};

struct TRenameFault {
    int renamesBefore;
    bool afterTheRename;
    bool powerLoss;
};

void PrintTo(const TRenameFault& f, std::ostream* out) {
    *out << "fault at rename " << f.renamesBefore << (f.afterTheRename ? " after it" : " before it")
         << (f.powerLoss ? ", power lost" : "");
}

class RenameFaults : public UpdateInterruption, public ::testing::WithParamInterface<TRenameFault> {};

TEST_P(RenameFaults, AreRepairedByTheNextUpdate) {
    ASSERT_EQ(Full().exitCode, 0);
    EditMuch();
    TFaultyFiles files(GetParam().renamesBefore, GetParam().afterTheRename, GetParam().powerLoss);
    EXPECT_THROW(TInProcessUpdate<>(*this).Run(&files), EFCreateError);
    ASSERT_TRUE(files.Failed());
    ExpectTheNextUpdateFinishesTheWork();
}

// The edit moves the previews of 6 photographs (their display images are converted anew):
// 12 renames, the first 6 to temporary names.
INSTANTIATE_TEST_SUITE_P(Table, RenameFaults,
                         ::testing::Values(TRenameFault{0, false, false}, TRenameFault{3, true, false},
                                           TRenameFault{6, false, false}, TRenameFault{8, true, false},
                                           TRenameFault{11, true, false}, TRenameFault{0, true, true},
                                           TRenameFault{4, false, true}, TRenameFault{6, true, true},
                                           TRenameFault{9, false, true}, TRenameFault{11, true, true}));

TEST_F(UpdateInterruption, TemporaryFilesLeftBesideTheNamesBeingWrittenGo) {
    ASSERT_EQ(Full().exitCode, 0);
    EditMuch();
    TFaultyFiles files(0, false, true);  // the power fails once the journal is written
    EXPECT_THROW(TInProcessUpdate<>(*this).Run(&files), EFCreateError);
    // What a conversion being written when the power failed leaves, and look-alikes.
    const std::string left = Out() + "obr/001.jpg.~0123456789ab";
    const std::vector<std::string> strangers = {Out() + "obr/moje.jpg.~0123456789ab", Out() + "obr/001.jpg.~moje",
                                                Out() + "obr/001.jpg.~0123456789AB",
                                                Out() + "obr/001.jpg.~0123456789abcdef"};
    for (const auto& path : strangers) WriteWholeFile(path, {1});
    WriteWholeFile(left, {2});

    const TCliResult again = Update();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(fs::exists(left));
    for (const auto& path : strangers) EXPECT_TRUE(fs::exists(path)) << path;
}

}  // namespace
}  // namespace galerie::test
