// Faults from outside during a run: the disk fills up, the output folder is read-only, a
// source photograph disappears. Each ends the run with a clear error; the outputs written
// before are complete and unchanged, and no temporary file stays behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/temp_dir.h"
#include "common/testdata.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

// A small memory file system mounted on a folder for one test, unmounted afterwards.
class TTmpfsMount {
public:
    TTmpfsMount(const std::string& folder, const std::string& size) : folder_(folder), options_("size=" + size) {
        fs::create_directories(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
        error_ = errno;
    }
    ~TTmpfsMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TTmpfsMount(const TTmpfsMount&) = delete;
    TTmpfsMount& operator=(const TTmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    std::string Error() const { return SystemReason(error_); }
    bool RemountReadOnly() {
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
    }

private:
    std::string folder_, options_;
    bool mounted_ = false;
    int error_ = 0;
};

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override {
        photo = ReadWholeFile(test::TestPhoto("camera-be/canon_powershot_s330.jpg"));  // 800 x 600, orientation 1
        settings.outputFolder = dir.Slash() + "out/";
        // What one photograph gives, written where nothing can go wrong: every complete
        // output of the faulty runs must equal these bytes.
        test::FakeSettings refSettings;
        test::FakeHost refHost;
        refSettings.outputFolder = dir.Slash() + "reference/";
        refHost.sources = {Source(0)};
        TGallery reference(refSettings, refHost);
        reference.GenerateOrStop();
        referencePreview = ReadWholeFile(dir.Slash() + "reference/obr/001_nahled.jpg");
        referenceImage = ReadWholeFile(dir.Slash() + "reference/obr/001.jpg");
    }

    // The i-th source photograph (from 0), a copy of the same file.
    std::string Source(int i) {
        const std::string path = dir.File("source" + std::to_string(i) + ".jpg");
        if (!FileExists(path)) WriteWholeFile(path, photo);
        return path;
    }
    void AddSources(int n) {
        for (int i = 0; i < n; ++i) host.sources.push_back(Source(i));
    }
    std::string Out(const std::string& name) const { return settings.outputFolder + name; }

    // Runs and returns the error's message; fails the test when the run succeeds.
    std::string RunExpectingError() {
        TGallery gallery(settings, host);
        try {
            gallery.GenerateOrStop();
        } catch (const Exception& e) {
            return e.what();
        }
        ADD_FAILURE() << "the run completed";
        return {};
    }

    // Outputs of photographs 1..n that exist are complete; returns how many photographs
    // have both of their files.
    int CheckCompleteOutputs(int n) {
        int complete = 0;
        for (int k = 1; k <= n; ++k) {
            const std::string stem = ImageStem("", k);
            const bool preview = FileExists(Out("obr/" + stem + "_nahled.jpg"));
            const bool image = FileExists(Out("obr/" + stem + ".jpg"));
            if (preview) {
                EXPECT_EQ(ReadWholeFile(Out("obr/" + stem + "_nahled.jpg")), referencePreview) << stem;
            }
            if (image) {
                EXPECT_EQ(ReadWholeFile(Out("obr/" + stem + ".jpg")), referenceImage) << stem;
            }
            complete += preview && image;
        }
        return complete;
    }

    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    std::vector<std::uint8_t> photo, referencePreview, referenceImage;
};

TEST_F(FaultInjection, DiskThatFillsUp) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TTmpfsMount disk(Out(""), "100k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.Error();
    const int n = 8;  // about 30 kB a photograph: the disk fills after a few
    AddSources(n);

    const std::string message = RunExpectingError();
    const std::string prefix = "Cannot create file \"";
    const std::string suffix = "\". " + SystemReason(ENOSPC);
    ASSERT_EQ(message.rfind(prefix + Out("obr/"), 0), 0u) << message;
    ASSERT_GT(message.size(), prefix.size() + suffix.size()) << message;
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    // The file the message names was not written at all.
    const std::string failed = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
    EXPECT_FALSE(fs::exists(failed)) << failed;

    const int complete = CheckCompleteOutputs(n);
    EXPECT_GE(complete, 1);
    EXPECT_LT(complete, n);
    EXPECT_FALSE(FileExists(Out("index.htm")));
    EXPECT_EQ(test::TemporaryFilesIn(Out("")), std::vector<std::string>());
}

TEST_F(FaultInjection, OutputFolderThatIsReadOnly) {
    // An earlier gallery of two photographs, then the folder becomes read-only.
    std::unique_ptr<TTmpfsMount> disk;
    if (::geteuid() == 0) {
        disk = std::make_unique<TTmpfsMount>(Out(""), "1m");
        if (!disk->Mounted()) GTEST_SKIP() << "cannot mount a file system here: " << disk->Error();
    }
    AddSources(2);
    {
        TGallery gallery(settings, host);
        gallery.GenerateOrStop();
    }
    const std::vector<std::uint8_t> earlierPage = ReadWholeFile(Out("index.htm"));
    int reason = EACCES;
    if (disk) {
        ASSERT_TRUE(disk->RemountReadOnly());
        reason = EROFS;
    } else {
        ::chmod(Out("").c_str(), 0555);
        ::chmod(Out("obr").c_str(), 0555);
    }

    settings.imageMaxWidth = settings.imageMaxHeight = "400";  // the new run would write other images
    host.state = TRunState::Stopped;
    EXPECT_EQ(RunExpectingError(), "Cannot create file \"" + Out("obr/001_nahled.jpg") + "\". " + SystemReason(reason));
    EXPECT_EQ(CheckCompleteOutputs(2), 2);
    EXPECT_EQ(ReadWholeFile(Out("index.htm")), earlierPage);
    EXPECT_EQ(test::TemporaryFilesIn(Out("")), std::vector<std::string>());
    if (!disk) {
        ::chmod(Out("obr").c_str(), 0755);
        ::chmod(Out("").c_str(), 0755);
    }
}

// The second photograph's file is deleted at a pump: between the photographs, or while
// its preview is being made (after the scaling, before the preview is written).
struct TVanishCase {
    const char* name;
    int pumpAfterFirstPhotograph;  // 1: the pump after the progress update
    bool previewWritten;
};

class SourceThatVanishes : public FaultInjection, public ::testing::WithParamInterface<TVanishCase> {};

TEST_P(SourceThatVanishes, ClearErrorAndEarlierOutputsIntact) {
    AddSources(3);
    const std::string vanishing = host.sources[1];
    int pumpsSinceFirst = 0;
    host.onPump = [&](int) {
        if (host.positions.empty()) return;  // photograph 1 not finished yet
        if (++pumpsSinceFirst == GetParam().pumpAfterFirstPhotograph) std::remove(vanishing.c_str());
    };
    EXPECT_EQ(RunExpectingError(), "Cannot open file \"" + vanishing + "\". " + SystemReason(ENOENT));
    EXPECT_EQ(CheckCompleteOutputs(3), 1);
    EXPECT_EQ(FileExists(Out("obr/002_nahled.jpg")), GetParam().previewWritten);
    EXPECT_FALSE(FileExists(Out("obr/002.jpg")));
    EXPECT_FALSE(FileExists(Out("obr/003_nahled.jpg")));
    EXPECT_FALSE(FileExists(Out("index.htm")));
    EXPECT_EQ(test::TemporaryFilesIn(Out("")), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Moments, SourceThatVanishes,
                         ::testing::Values(TVanishCase{"BetweenPhotographs", 1, false},
                                           TVanishCase{"DuringItsPreview", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie
