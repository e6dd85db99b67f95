// galerie-cli --update after each kind of edit a photographer makes: the output folder is
// then byte for byte what a fresh full run makes, and only what had to be converted was.
#include <utime.h>

#include <functional>

#include "cli/update_fixture.h"

namespace galerie::test {
namespace {

struct TEdit {
    const char* name;
    std::vector<std::string> before;  // options of the first full run
    std::function<void(UpdateFixture&)> apply;
    int converted;  // photographs converted by the update
    int newFiles;   // output files written anew (the rest kept or renamed)
    int deleted;
};

std::string ReplaceWith(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteWholeFile(path, bytes);
    return path;
}

void PrintTo(const TEdit& edit, std::ostream* out) { *out << edit.name; }

class UpdateEdits : public UpdateFixture, public ::testing::WithParamInterface<TEdit> {};

TEST_P(UpdateEdits, LeaveTheFolderAsAFreshRunMakesItConvertingOnlyWhatChanged) {
    const TEdit& edit = GetParam();
    options = edit.before;
    for (std::string& o : options)
        if (o == "@mark") o = ReplaceWith(dir.File("znacka.jpg"), EncodeBaseline(FlatBitmap(40, 20, 10, 200, 10)));
    const TCliResult first = Full();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    DateBack(Out());

    edit.apply(*this);
    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;

    const TUpdateCountsSeen seen = SummaryOf(update.out);
    EXPECT_EQ(seen.converted, edit.converted) << update.out;
    EXPECT_EQ(seen.deleted, edit.deleted) << update.out;
    EXPECT_EQ(WrittenAnewBelow(Out(), ".jpg").size(), static_cast<std::size_t>(edit.newFiles));
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
    EXPECT_EQ(edit.name == std::string("ImageFolderChanged"), !fs::exists(Out() + "obr"));
    EXPECT_TRUE(TemporaryFilesIn(Out()).empty());
}

// Kept as laid out: one edit per entry, its counts on its last line.
// clang-format off
const TEdit kEdits[] = {
    {"NothingChanged", {}, [](UpdateFixture&) {}, 0, 0, 0},
    {"OnePhotographsBytesChanged", {},
     [](UpdateFixture& f) { ReplaceWith(f.list[2], EncodeBaseline(PatternBitmap(510, 490))); }, 1, 2, 0},
    {"APhotographOnlyTouched", {},
     [](UpdateFixture& f) {
         const utimbuf later{2000000000, 2000000000};
         ::utime(f.list[1].c_str(), &later);
     },
     0, 0, 0},
    {"ThreeRemoved", {},
     [](UpdateFixture& f) { f.list.erase(f.list.begin() + 1, f.list.begin() + 4); }, 0, 0, 2},
    {"TwoInsertedAtTheFront", {},
     [](UpdateFixture& f) {
         f.list.insert(f.list.begin(), {f.NewPhoto("nove-a.jpg", 400, 300), f.NewPhoto("nove-b.jpg", 300, 400)});
     },
     2, 4, 0},
    {"OrderReversed", {}, [](UpdateFixture& f) { std::reverse(f.list.begin(), f.list.end()); }, 0, 0, 0},
    {"TwoSwapped", {}, [](UpdateFixture& f) { std::swap(f.list[0], f.list[1]); }, 0, 0, 0},
    {"DisplaySizeChanged", {}, [](UpdateFixture& f) { f.options = {"--width", "400", "--height", "400"}; }, 6, 6, 0},
    {"WatermarkTextChanged", {"--watermark-text", "(c) Jana"},
     [](UpdateFixture& f) { f.options = {"--watermark-text", "(c) Jana N."}; }, 6, 6, 0},
    {"WatermarkPicturesContentChanged", {"--watermark-picture", "@mark"},
     [](UpdateFixture& f) { ReplaceWith(f.options[1], EncodeBaseline(FlatBitmap(40, 20, 200, 10, 10))); }, 6, 6, 0},
    // Only the photograph standing on its side (code 6) is turned at all.
    {"OrientationSettingChanged", {}, [](UpdateFixture& f) { f.options = {"--no-rotate"}; }, 1, 2, 0},
    // Code 6 is turned alike under both modes.
    {"OrientationModeChanged", {}, [](UpdateFixture& f) { f.options = {"--orientation", "all"}; }, 0, 0, 0},
    // The five display images of photographs below 800 pixels; the previews are all smaller.
    {"EnlargementChanged", {}, [](UpdateFixture& f) { f.options = {"--no-enlarge"}; }, 5, 5, 0},
    {"PrefixChanged", {}, [](UpdateFixture& f) { f.options = {"--prefix", "jana-"}; }, 0, 0, 0},
    {"ImageFolderChanged", {}, [](UpdateFixture& f) { f.options = {"--image-folder", "obrazky"}; }, 0, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, UpdateEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie::test
