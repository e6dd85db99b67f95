// TFileSet answers as SameFileAsAny does over the same list, also when the files change
// after the set was made.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/file_set.h"
#include "platform/files.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

using TStep = std::function<void(const test::TempDir&)>;

struct TFileSetCase {
    const char* what;
    TStep before;                   // the files when the set is made
    std::vector<std::string> list;  // relative to the folder, unless absolute
    TStep after;                    // changes after the set was made, before the question
    std::string target;             // relative to the folder
    bool expected;
};

void PrintTo(const TFileSetCase& c, std::ostream* os) { *os << c.what; }

void Write(const test::TempDir& d, const std::string& name, const std::string& text = "x") {
    fs::create_directories(fs::path(d.File(name)).parent_path());
    WriteWholeFile(d.File(name), std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A new file in place of the old one, under the same name: a new inode.
void Replace(const test::TempDir& d, const std::string& name) {
    Write(d, name + ".new", "new");
    fs::rename(d.File(name + ".new"), d.File(name));
}

void Link(const test::TempDir& d, const std::string& to, const std::string& name) {
    fs::create_symlink(to, d.File(name));
}

// `name` replaced by another name of the file `to`, as "ln -f" does it.
void HardLinkInPlaceOf(const test::TempDir& d, const std::string& to, const std::string& name) {
    fs::create_hard_link(d.File(to), d.File(name + ".new"));
    fs::rename(d.File(name + ".new"), d.File(name));
}

const TStep kNothing = [](const test::TempDir&) {};

// Two photographs in "src", an output folder "out" with an earlier image, and "alias", a
// link to "src".
const TStep kFolders = [](const test::TempDir& d) {
    Write(d, "src/a.jpg");
    Write(d, "src/b.jpg");
    Write(d, "out/001.jpg");
    Link(d, d.File("src"), "alias");
};

class FileSetCase : public ::testing::TestWithParam<TFileSetCase> {};

TEST_P(FileSetCase, AnswersAsACheckOfEveryEntry) {
    const TFileSetCase& c = GetParam();
    test::TempDir dir;
    c.before(dir);
    std::vector<std::string> list;
    for (const std::string& entry : c.list)
        list.push_back(entry.empty() || entry.starts_with('/') ? entry : dir.File(entry));
    const TFileSet set(list);
    c.after(dir);
    const std::string target = dir.File(c.target);
    EXPECT_EQ(SameFileAsAny(target, list), c.expected) << "the case itself";
    EXPECT_EQ(set.Contains(target), c.expected);
}

// The cases read as a table: one case per entry, its steps inline.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSetCase,
    ::testing::Values(
        TFileSetCase{"SamePath", kFolders, {"src/a.jpg", "src/b.jpg"}, kNothing, "src/b.jpg", true},
        TFileSetCase{"OtherFile", kFolders, {"src/a.jpg", "src/b.jpg"}, kNothing, "out/001.jpg", false},
        TFileSetCase{"DotsInThePath", kFolders, {"src/a.jpg"}, kNothing, "out/../src/./a.jpg", true},
        TFileSetCase{"ThroughALinkedFolder", kFolders, {"src/a.jpg"}, kNothing, "alias/a.jpg", true},
        TFileSetCase{"HardLink",
                     [](const test::TempDir& d) {
                         kFolders(d);
                         fs::create_hard_link(d.File("src/a.jpg"), d.File("out/002.jpg"));
                     },
                     {"src/a.jpg"}, kNothing, "out/002.jpg", true},
        TFileSetCase{"SourceIsALinkToTheOutput",
                     [](const test::TempDir& d) {
                         kFolders(d);
                         Link(d, d.File("out/001.jpg"), "src/link.jpg");
                     },
                     {"src/a.jpg", "src/link.jpg"}, kNothing, "out/001.jpg", true},
        TFileSetCase{"SourceIsALinkToALinkToTheOutput",
                     [](const test::TempDir& d) {
                         kFolders(d);
                         Link(d, d.File("out/001.jpg"), "src/link1.jpg");
                         Link(d, d.File("src/link1.jpg"), "src/link2.jpg");
                     },
                     {"src/link2.jpg"}, kNothing, "out/001.jpg", true},
        TFileSetCase{"OutputIsALinkToASource",
                     [](const test::TempDir& d) {
                         kFolders(d);
                         Link(d, d.File("src/a.jpg"), "out/002.jpg");
                     },
                     {"src/a.jpg"}, kNothing, "out/002.jpg", true},
        TFileSetCase{"MissingSourceAtTheSamePath", kFolders, {"out/002.jpg"}, kNothing, "out/./002.jpg", true},
        TFileSetCase{"MissingSourceSpelledOtherwise", kFolders, {"out/./002.jpg"}, kNothing, "out/002.jpg", true},
        TFileSetCase{"MissingSourceElsewhere", kFolders, {"out/003.jpg"}, kNothing, "out/002.jpg", false},
        TFileSetCase{"EmptyEntry", kFolders, {""}, kNothing, "out/002.jpg", false},
        TFileSetCase{"SourceThatAppears", kFolders, {"out/002.jpg"},
                     [](const test::TempDir& d) { Write(d, "out/002.jpg"); }, "out/../out/002.jpg", true},
        TFileSetCase{"SourceThatAppearsThroughALinkedFolder", kFolders, {"src/c.jpg"},
                     [](const test::TempDir& d) { Write(d, "src/c.jpg"); }, "alias/c.jpg", true},
        TFileSetCase{"SourceReplaced", kFolders, {"src/a.jpg"},
                     [](const test::TempDir& d) { Replace(d, "src/a.jpg"); }, "src/a.jpg", true},
        TFileSetCase{"SourceReplacedReachedThroughALinkedFolder", kFolders, {"src/a.jpg"},
                     [](const test::TempDir& d) { Replace(d, "src/a.jpg"); }, "alias/a.jpg", true},
        TFileSetCase{"LinkedSourceWhoseFileIsReplaced",
                     [](const test::TempDir& d) {
                         kFolders(d);
                         Link(d, d.File("out/001.jpg"), "src/link.jpg");
                     },
                     {"src/link.jpg"}, [](const test::TempDir& d) { Replace(d, "out/001.jpg"); }, "out/001.jpg",
                     true},
        // No watch is kept on /proc, so every question looks at every path.
        TFileSetCase{"SourceReplacedBesideAnUnwatchableOne", kFolders, {"/proc/version", "src/a.jpg"},
                     [](const test::TempDir& d) { Replace(d, "src/a.jpg"); }, "src/a.jpg", true},
        TFileSetCase{"SourceRemovedAtTheSamePath", kFolders, {"src/a.jpg"},
                     [](const test::TempDir& d) { fs::remove(d.File("src/a.jpg")); }, "src/a.jpg", true},
        // A source's name that, during the run, comes to name an output under another name.
        TFileSetCase{"SourceNameReplacedByAHardLinkToTheOutput", kFolders, {"src/a.jpg"},
                     [](const test::TempDir& d) { HardLinkInPlaceOf(d, "out/001.jpg", "src/a.jpg"); }, "out/001.jpg",
                     true},
        TFileSetCase{"SourceNameReplacedByALinkToTheOutput", kFolders, {"src/a.jpg"},
                     [](const test::TempDir& d) {
                         fs::remove(d.File("src/a.jpg"));
                         Link(d, d.File("out/001.jpg"), "src/a.jpg");
                     },
                     "out/001.jpg", true},
        TFileSetCase{"MissingSourceThatAppearsAsAHardLinkToTheOutput", kFolders, {"src/c.jpg"},
                     [](const test::TempDir& d) { fs::create_hard_link(d.File("out/001.jpg"), d.File("src/c.jpg")); },
                     "out/001.jpg", true},
        TFileSetCase{"SourceFolderReplacedByALinkToTheOutputFolder",
                     [](const test::TempDir& d) {
                         kFolders(d);
                         Write(d, "src/001.jpg");
                     },
                     {"src/001.jpg"},
                     [](const test::TempDir& d) {
                         fs::rename(d.File("src"), d.File("src.old"));
                         Link(d, d.File("out"), "src");
                     },
                     "out/001.jpg", true},
        TFileSetCase{"OtherNameInTheSourceFolderLinkedToTheOutput", kFolders, {"src/a.jpg"},
                     [](const test::TempDir& d) { fs::create_hard_link(d.File("out/001.jpg"), d.File("src/z.jpg")); },
                     "out/001.jpg", false},
        TFileSetCase{"OldFileOfAReplacedSource",
                     [](const test::TempDir& d) {
                         kFolders(d);
                         fs::create_hard_link(d.File("src/a.jpg"), d.File("out/old.jpg"));
                     },
                     {"src/a.jpg"}, [](const test::TempDir& d) { Replace(d, "src/a.jpg"); }, "out/old.jpg",
                     false}),
    [](const ::testing::TestParamInfo<TFileSetCase>& info) { return info.param.what; });
// clang-format on

// One set asked again and again while its sources change between the questions, as a run
// asks it once per output.
TEST(FileSet, EveryChangeBetweenQuestionsIsSeen) {
    test::TempDir dir;
    kFolders(dir);
    Write(dir, "out/002.jpg");
    const std::vector<std::string> list = {dir.File("src/a.jpg"), dir.File("src/b.jpg")};
    const TFileSet set(list);
    auto check = [&](const char* target, bool expected) {
        SCOPED_TRACE(target);
        EXPECT_EQ(SameFileAsAny(dir.File(target), list), expected) << "the case itself";
        EXPECT_EQ(set.Contains(dir.File(target)), expected);
    };
    check("out/001.jpg", false);
    HardLinkInPlaceOf(dir, "out/001.jpg", "src/a.jpg");
    check("out/001.jpg", true);
    check("out/002.jpg", false);
    Replace(dir, "src/a.jpg");
    check("out/001.jpg", false);
    HardLinkInPlaceOf(dir, "out/002.jpg", "src/b.jpg");
    check("out/002.jpg", true);
    check("out/001.jpg", false);
    check("src/a.jpg", true);
}

TEST(FileSet, ManyPhotographsInOneFolder) {
    test::TempDir dir;
    std::vector<std::string> list;
    for (int i = 0; i < 300; ++i) {
        list.push_back(dir.File("p" + std::to_string(i) + ".jpg"));
        Write(dir, "p" + std::to_string(i) + ".jpg");
    }
    Write(dir, "other.jpg");
    const TFileSet set(list);
    EXPECT_TRUE(set.Contains(dir.File("p0.jpg")));
    EXPECT_TRUE(set.Contains(dir.Slash() + "./p299.jpg"));
    EXPECT_FALSE(set.Contains(dir.File("other.jpg")));
    EXPECT_FALSE(set.Contains(dir.File("p300.jpg")));
}

}  // namespace
}  // namespace galerie
