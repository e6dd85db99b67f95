// TPathWatch tells of every change on the way of a watched path, and of nothing else: a
// run's own writes beside the photographs leave it quiet, so that its set of sources need
// not be identified again for them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/path_watch.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

void Write(const test::TempDir& d, const std::string& name, const std::string& text = "x") {
    fs::create_directories(fs::path(d.File(name)).parent_path());
    WriteWholeFile(d.File(name), std::vector<std::uint8_t>(text.begin(), text.end()));
}

struct TChangeCase {
    const char* what;
    std::function<void(const test::TempDir&)> change;
    bool seen;
};

void PrintTo(const TChangeCase& c, std::ostream* os) { *os << c.what; }

// Fills the kernel's queue of watch events with renames beside the sources, which alone
// change nothing watched, so that the events of whatever follows are lost.
void OverflowTheEventQueue(const test::TempDir& d) {
    std::size_t limit = 16384;  // the kernel's default of max_queued_events
    if (std::ifstream setting("/proc/sys/fs/inotify/max_queued_events"); setting) setting >> limit;
    for (std::size_t events = 0; events <= limit; events += 4) {  // two events a rename
        fs::rename(d.File("src/other.jpg"), d.File("src/other.tmp"));
        fs::rename(d.File("src/other.tmp"), d.File("src/other.jpg"));
    }
}

class PathWatchChange : public ::testing::TestWithParam<TChangeCase> {};

// The watched list: "src/a.jpg", "alias/b.jpg" (alias a link to "src") and the missing
// "src/c.jpg"; "out" is the output folder beside them.
TEST_P(PathWatchChange, IsSeenOnlyWhenItTouchesAWatchedPath) {
    test::TempDir dir;
    Write(dir, "src/a.jpg");
    Write(dir, "src/b.jpg");
    Write(dir, "src/other.jpg");
    Write(dir, "out/001.jpg");
    fs::create_symlink(dir.File("src"), dir.File("alias"));
    TPathWatch watch({dir.File("src/a.jpg"), dir.File("alias/b.jpg"), dir.File("src/c.jpg")});
    ASSERT_TRUE(watch.Watching());
    EXPECT_FALSE(watch.Changed());
    GetParam().change(dir);
    EXPECT_EQ(watch.Changed(), GetParam().seen);
    EXPECT_EQ(watch.Changed(), GetParam().seen) << "the answer stays";
    std::error_code ec;
    fs::permissions(dir.File("src"), fs::perms::owner_all, ec);  // the folder can be removed again
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathWatchChange,
    ::testing::Values(
        TChangeCase{"NothingChanged", [](const test::TempDir&) {}, false},
        TChangeCase{"AnotherFileWrittenBesideTheSources", [](const test::TempDir& d) { Write(d, "src/index.htm"); },
                    false},
        TChangeCase{"AnotherFileRemovedBesideTheSources",
                    [](const test::TempDir& d) { fs::remove(d.File("src/other.jpg")); }, false},
        TChangeCase{"AnotherFileRenamedBesideTheSources",
                    [](const test::TempDir& d) { fs::rename(d.File("src/other.jpg"), d.File("src/other.tmp")); },
                    false},
        TChangeCase{"OutputsWritten", [](const test::TempDir& d) { Write(d, "out/002.jpg"); }, false},
        TChangeCase{"ASourceRewrittenInPlace",
                    [](const test::TempDir& d) {
                        const std::vector<std::uint8_t> bytes = {'y'};
                        WriteWholeFile(d.File("src/a.jpg"), bytes);  // the same file, other bytes
                    },
                    false},
        TChangeCase{"ASourceReplaced",
                    [](const test::TempDir& d) {
                        Write(d, "src/a.new");
                        fs::rename(d.File("src/a.new"), d.File("src/a.jpg"));
                    },
                    true},
        TChangeCase{"ASourceReachedThroughALinkRemoved",
                    [](const test::TempDir& d) { fs::remove(d.File("src/b.jpg")); }, true},
        TChangeCase{"AMissingSourceAppears",
                    [](const test::TempDir& d) { fs::create_hard_link(d.File("out/001.jpg"), d.File("src/c.jpg")); },
                    true},
        TChangeCase{"TheLinkOnTheWayRedirected",
                    [](const test::TempDir& d) {
                        fs::remove(d.File("alias"));
                        fs::create_symlink(d.File("out"), d.File("alias"));
                    },
                    true},
        TChangeCase{"TheSourceFolderMoved",
                    [](const test::TempDir& d) { fs::rename(d.File("src"), d.File("src.old")); }, true},
        TChangeCase{"ASourceReplacedAfterTheQueueOverflowed",
                    [](const test::TempDir& d) {
                        OverflowTheEventQueue(d);
                        Write(d, "src/a.new");
                        fs::rename(d.File("src/a.new"), d.File("src/a.jpg"));
                    },
                    true},
        TChangeCase{"TheSourceFolderClosed",
                    [](const test::TempDir& d) { fs::permissions(d.File("src"), fs::perms::owner_write); }, true}),
    [](const ::testing::TestParamInfo<TChangeCase>& info) { return info.param.what; });

}  // namespace
}  // namespace galerie
