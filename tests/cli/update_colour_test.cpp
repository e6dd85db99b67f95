// galerie-cli --update after a change of --colour converts only the photographs whose
// outputs the change alters (one with a profile the mode uses), and leaves the folder as a
// fresh run with the new mode makes it.
#include "cli/update_fixture.h"
#include "common/colour_profiles.h"

namespace galerie::test {
namespace {

struct ColourChange {
    const char* name;
    const char* before;
    const char* after;
    int converted;  // photographs converted by the update
};

void PrintTo(const ColourChange& change, std::ostream* out) { *out << change.name; }

class UpdateColour : public UpdateFixture, public ::testing::WithParamInterface<ColourChange> {};

TEST_P(UpdateColour, ConvertsOnlyThePhotographsTheModeChanges) {
    // Among untagged photographs, one in Adobe RGB and one tagged sRGB.
    const Profile adobe = AdobeRgbLikeProfile();
    const Profile srgb = SrgbProfile();
    WriteWholeFile(list[0], TaggedJpeg(PatternBitmap(640, 480), ProfileBytes(adobe.get())));
    WriteWholeFile(list[1], TaggedJpeg(PatternBitmap(480, 640), ProfileBytes(srgb.get())));

    const ColourChange& change = GetParam();
    options = {"--colour", change.before};
    const TCliResult first = Full();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    DateBack(Out());

    options = {"--colour", change.after};
    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    const TUpdateCountsSeen seen = SummaryOf(update.out);
    EXPECT_EQ(seen.converted, change.converted) << update.out;
    EXPECT_EQ(seen.deleted, 0) << update.out;
    EXPECT_EQ(WrittenAnewBelow(Out(), ".jpg").size(), static_cast<std::size_t>(2 * change.converted));
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

// Kept as laid out: one change per entry.
// clang-format off
const ColourChange kChanges[] = {
    {"IgnoreToSrgb", "ignore", "srgb", 1},  // the Adobe RGB photograph only
    {"SrgbToIgnore", "srgb", "ignore", 1},
    {"IgnoreToKeep", "ignore", "keep", 2},  // both tagged photographs gain their profile
    {"SrgbToKeep", "srgb", "keep", 2},
    {"KeepToKeep", "keep", "keep", 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, UpdateColour, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie::test
