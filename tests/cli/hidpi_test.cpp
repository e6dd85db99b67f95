// galerie-cli --hidpi: every photograph's preview and display image also at twice the
// limits, under their own names, recorded in the manifest and offered by the modern page;
// --update adds them converting nothing else and removes them again; without the option
// nothing changes.
#include <algorithm>
#include <cstring>
#include <regex>

#include "cli/option_checks.h"
#include "cli/options.h"
#include "cli/update_fixture.h"
#include "gallery/output_image_size.h"
#include "gallery/update/image_name.h"
#include "gallery/update/manifest.h"
#include "gallery/update/update_plan.h"

namespace galerie::test {
namespace {

struct Sizes {
    TFrameSize preview, display, preview2x, display2x;
};

// The sizes the fit rules give the fixture's five made photographs (640 x 480, 480 x 640,
// 500 x 500, 720 x 400, 300 x 450) under the default limits (120 and 800, doubled 240 and
// 1600): the twice-sized images are rounded from the photograph, not doubled from the others.
// The twice-sized preview of the one wider than 3:2 is as tall as a 3:2 one's (160), not
// 240 x 133.
const Sizes kEnlarged[] = {
    {{120, 90}, {800, 600}, {240, 180}, {1600, 1200}},  {{90, 120}, {600, 800}, {180, 240}, {1200, 1600}},
    {{120, 120}, {800, 800}, {240, 240}, {1600, 1600}}, {{120, 67}, {800, 444}, {288, 160}, {1600, 889}},
    {{80, 120}, {533, 800}, {160, 240}, {1067, 1600}},
};
// With --no-enlarge a photograph smaller than a limit keeps its own size, at both scales.
const Sizes kNotEnlarged[] = {
    {{120, 90}, {640, 480}, {240, 180}, {640, 480}},  {{90, 120}, {480, 640}, {180, 240}, {480, 640}},
    {{120, 120}, {500, 500}, {240, 240}, {500, 500}}, {{120, 67}, {720, 400}, {288, 160}, {720, 400}},
    {{80, 120}, {300, 450}, {160, 240}, {300, 450}},
};

std::string Stem(int position) { return "obr/" + std::string(position < 10 ? "00" : "0") + std::to_string(position); }

TFrameSize SizeOf(const std::string& path) {
    const auto size = OutputImageSize(path);
    EXPECT_TRUE(size.has_value()) << path;
    return size.value_or(TFrameSize{});
}

// The names of a tree's images that carry "@2x".
std::vector<std::string> TwiceSized(const std::map<std::string, std::string>& tree) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tree)
        if (name.find("@2x") != std::string::npos) names.push_back(name);
    return names;
}

class HiDpi : public UpdateFixture {
public:
    HiDpi() { options = {"--theme", "modern"}; }
};

TEST_F(HiDpi, WritesBothImagesAtTwiceTheLimitsUnderTheFitRules) {
    for (const bool enlarge : {true, false}) {
        SCOPED_TRACE(enlarge ? "enlarged" : "--no-enlarge");
        options = {"--theme", "modern", "--hidpi"};
        if (!enlarge) options.push_back("--no-enlarge");
        std::filesystem::remove_all(Out());
        const TCliResult r = Full();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Sizes* expected = enlarge ? kEnlarged : kNotEnlarged;
        for (int i = 0; i < 5; ++i) {
            const std::string stem = Out() + Stem(i + 1);
            EXPECT_EQ(SizeOf(stem + "_nahled.jpg"), expected[i].preview) << stem;
            EXPECT_EQ(SizeOf(stem + ".jpg"), expected[i].display) << stem;
            EXPECT_EQ(SizeOf(stem + "@2x_nahled.jpg"), expected[i].preview2x) << stem;
            EXPECT_EQ(SizeOf(stem + "@2x.jpg"), expected[i].display2x) << stem;
        }
        // The photograph stored on its side is turned in all four: the same proportions.
        const std::string turned = Out() + Stem(6);
        for (const char* ending : {"_nahled.jpg", ".jpg"}) {
            const TFrameSize once = SizeOf(turned + ending);
            const TFrameSize twice = SizeOf(turned + "@2x" + ending);
            EXPECT_GT(once.width, once.height) << ending;
            EXPECT_LE(std::abs(twice.width - 2 * once.width), 1) << ending;
            EXPECT_LE(std::abs(twice.height - 2 * once.height), 1) << ending;
        }
        // Four images a photograph, no more.
        EXPECT_EQ(TwiceSized(FilesBelow(Out())).size(), 12u);
    }
}

TEST_F(HiDpi, LeavesTheOtherImagesAsARunWithoutItMakesThem) {
    options = {"--theme", "modern", "--jobs", "1"};  // one thread: the preview's rows are fed
    const TCliResult plain = Full();
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const auto without = FilesBelow(Out());
    EXPECT_TRUE(TwiceSized(without).empty());
    const std::string page = without.at("index.htm");
    EXPECT_EQ(page.find(" srcset=\""), std::string::npos);
    EXPECT_EQ(page.find(" data-x="), std::string::npos);

    options.push_back("--hidpi");
    const std::string other = dir.Slash() + "hidpi/";
    const TCliResult r = Run(other, {});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto with = FilesBelow(other);
    for (const auto& [name, bytes] : without) {
        if (!name.ends_with(".jpg")) continue;
        EXPECT_TRUE(with.at(name) == bytes) << name;
    }
}

TEST_F(HiDpi, TheModernPageOffersTheTwiceSizedImagesThatHoldMorePixels) {
    options = {"--theme", "modern", "--hidpi", "--no-enlarge"};
    const TCliResult r = Full();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string page = SlurpText(Out() + "index.htm");
    // Every preview has more pixels at twice its limits. No display image of the five made
    // photographs does without enlargement: the twice-sized one is the same file, which the
    // viewer, forming its name from the link's, loses nothing by taking.
    for (int i = 1; i <= 6; ++i) {
        const std::string stem = Stem(i);
        const std::string escaped = "obr/00" + std::to_string(i) + "%402x";
        EXPECT_NE(page.find("<a href=" + stem + ".jpg style=--r:"), std::string::npos) << stem;
        EXPECT_NE(page.find("<img src=" + stem + "_nahled.jpg srcset=\"" + escaped + "_nahled.jpg 2x\""),
                  std::string::npos)
            << stem;
        if (i == 6) continue;
        EXPECT_EQ(ReadWholeFile(Out() + stem + "@2x.jpg"), ReadWholeFile(Out() + stem + ".jpg")) << stem;
    }

    // A preview limit the photographs do not reach: no twice-sized preview has more pixels.
    options = {"--theme", "modern", "--hidpi", "--no-enlarge", "--preview-width", "2000", "--preview-height", "2000"};
    ASSERT_EQ(Full().exitCode, 0);
    EXPECT_EQ(SlurpText(Out() + "index.htm").find(" srcset=\""), std::string::npos);

    options = {"--theme", "modern", "--hidpi"};
    ASSERT_EQ(Full().exitCode, 0);
    const std::string enlarged = SlurpText(Out() + "index.htm");
    EXPECT_NE(enlarged.find("<a href=obr/001.jpg style=--r:1.33><img src=obr/001_nahled.jpg "
                            "srcset=\"obr/001%402x_nahled.jpg 2x\" width=120 height=90 alt="),
              std::string::npos)
        << enlarged;
}

TEST_F(HiDpi, RecordsEachImageWithARecipeOfItsOwn) {
    options = {"--theme", "modern", "--hidpi"};
    ASSERT_EQ(Full().exitCode, 0);
    const auto manifest = ReadManifest(Out());
    ASSERT_TRUE(manifest.has_value());
    std::map<std::string, std::string> recipeOf;
    for (const auto& record : manifest->outputs) recipeOf[record.name] = record.recipe;
    EXPECT_EQ(recipeOf.size(), 24u);
    const std::pair<const char*, const char*> expected[] = {
        {"obr/001_nahled.jpg", R"("kind":"preview","size":[120,90])"},
        {"obr/001.jpg", R"("kind":"display","size":[800,600])"},
        {"obr/001@2x_nahled.jpg", R"("kind":"preview2x","size":[240,180])"},
        {"obr/001@2x.jpg", R"("kind":"display2x","size":[1600,1200])"},
    };
    for (const auto& [name, part] : expected) {
        ASSERT_TRUE(recipeOf.count(name)) << name;
        EXPECT_NE(recipeOf[name].find(part), std::string::npos) << name << ": " << recipeOf[name];
    }
    // Every recipe's size is the size written, the wide photograph's twice-sized preview
    // and the turned photograph's included: an update decides by the sizes the run makes.
    const std::regex sizePart(R"("size":\[(\d+),(\d+)\])");
    for (const auto& [name, recipe] : recipeOf) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(recipe, m, sizePart)) << name << ": " << recipe;
        EXPECT_EQ(SizeOf(Out() + name), (TFrameSize{std::stoi(m[1]), std::stoi(m[2])})) << name;
    }
    EXPECT_NE(recipeOf["obr/004@2x_nahled.jpg"].find(R"("size":[288,160])"), std::string::npos);
}

// A gallery whose manifest recorded a wide photograph's twice-sized preview at the size the
// fit rule gives (as galleries made before the wide rule have it): an update makes that one
// image again and keeps every other.
TEST_F(HiDpi, AnUpdateRemakesOnlyATwiceSizedPreviewRecordedAtAnotherSize) {
    options = {"--theme", "modern", "--hidpi"};
    ASSERT_EQ(Full().exitCode, 0);
    auto manifest = ReadManifest(Out());
    ASSERT_TRUE(manifest.has_value());
    int changed = 0;
    for (auto& record : manifest->outputs) {
        const std::size_t at = record.recipe.find(R"("size":[288,160])");
        if (at == std::string::npos) continue;
        record.recipe.replace(at, std::strlen(R"("size":[288,160])"), R"("size":[240,133])");
        ++changed;
    }
    ASSERT_EQ(changed, 1);
    WriteManifest(Out(), *manifest);
    DateBack(Out());
    const TCliResult r = Update();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(WrittenAnewBelow(Out(), ".jpg"), std::vector<std::string>{"obr/004@2x_nahled.jpg"}) << r.out;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(HiDpi, AnUpdateAddsTheTwiceSizedImagesOnlyAndRemovesThemAgain) {
    ASSERT_EQ(Full().exitCode, 0);
    DateBack(Out());

    options.push_back("--hidpi");
    const TCliResult added = Update();
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(SummaryOf(added.out).deleted, 0) << added.out;
    std::vector<std::string> anew = WrittenAnewBelow(Out(), ".jpg");
    std::sort(anew.begin(), anew.end());
    EXPECT_EQ(anew, TwiceSized(FilesBelow(Out())));
    EXPECT_EQ(anew.size(), 12u);
    EXPECT_EQ(FilesBelow(Out()), FreshTree());

    // Photographs moved and one left out of the list: their twice-sized images go with them
    // (the moves take the names of the one left out, so nothing is deleted).
    std::swap(list[0], list[3]);
    list.erase(list.begin() + 1);
    DateBack(Out());
    const TCliResult moved = Update();
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(SummaryOf(moved.out).converted, 0) << moved.out;
    EXPECT_EQ(SummaryOf(moved.out).reused, 5) << moved.out;
    EXPECT_FALSE(std::filesystem::exists(Out() + "obr/006@2x.jpg"));
    EXPECT_TRUE(WrittenAnewBelow(Out(), ".jpg").empty());
    EXPECT_EQ(FilesBelow(Out()), FreshTree());

    options.pop_back();
    const TCliResult removed = Update();
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(SummaryOf(removed.out).converted, 0) << removed.out;
    EXPECT_EQ(SummaryOf(removed.out).deleted, 10) << removed.out;
    EXPECT_TRUE(TwiceSized(FilesBelow(Out())).empty());
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(HiDpi, ATwiceSizedImageNoRecordVouchesForIsNamedAndAdopted) {
    options.push_back("--hidpi");
    ASSERT_EQ(Full().exitCode, 0);
    // Left by a longer list: the program's name, no record.
    WriteWholeFile(Out() + "obr/009@2x.jpg", EncodeBaseline(PatternBitmap(20, 20)));
    const TCliResult named = Update();
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.err.find("obr/009@2x.jpg"), std::string::npos) << named.err;
    EXPECT_TRUE(std::filesystem::exists(Out() + "obr/009@2x.jpg"));
    const TCliResult adopted = Update({"--adopt"});
    ASSERT_EQ(adopted.exitCode, 0) << adopted.err;
    EXPECT_FALSE(std::filesystem::exists(Out() + "obr/009@2x.jpg"));
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(HiDpi, ATemporaryFileAKilledRunLeftBesideATwiceSizedImageIsRemoved) {
    options.push_back("--hidpi");
    ASSERT_EQ(Full().exitCode, 0);
    const std::string left = Out() + "obr/002@2x_nahled.jpg.~0123456789ab";
    WriteWholeFile(left, EncodeBaseline(PatternBitmap(20, 20)));
    const TCliResult r = Update();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST(HiDpiNames, AreTheProgramsOwn) {
    const std::pair<const char*, bool> cases[] = {
        {"obr/003@2x.jpg", true},      {"obr/003@2x_nahled.jpg", true}, {"x-1234@2x.jpg", true},
        {"obr/03@2x.jpg", false},      {"obr/003@3x.jpg", false},       {"obr/003_nahled@2x.jpg", false},
        {"obr/@2x_nahled.jpg", false}, {"obr/003@2X.jpg", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(IsOutputImageName(name), expected) << name;
        EXPECT_EQ(ParseImageName(name).has_value(), expected) << name;
    }
    const auto parsed = ParseImageName("obr/jana-012@2x_nahled.jpg");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->pattern, "obr/jana-");
    EXPECT_EQ(parsed->position, 12);
    EXPECT_EQ(parsed->ending, "@2x_nahled.jpg");
    EXPECT_TRUE(IsOutputFileName("obr/001@2x.jpg.~0123456789ab"));
}

TEST(HiDpiOptions, OnlyWithTheModernThemeAndLimitsTheResamplerCanDouble) {
    EXPECT_NO_THROW(cli::CheckHiDpiTheme(false, "classic"));
    EXPECT_NO_THROW(cli::CheckHiDpiTheme(true, "modern"));
    EXPECT_THROW(cli::CheckHiDpiTheme(true, "classic"), cli::UsageError);
    EXPECT_THROW(cli::ParseOptions({"--hidpi", "a.jpg"}), cli::UsageError);
    const std::int64_t half = cli::LargestMadeSide() / 2;
    EXPECT_NO_THROW(cli::CheckLimitCanBeMade("--width", std::to_string(half), true, 2));
    EXPECT_THROW(cli::CheckLimitCanBeMade("--width", std::to_string(half + 1), true, 2), cli::UsageError);
    EXPECT_NO_THROW(cli::CheckLimitCanBeMade("--width", std::to_string(half + 1), false, 2));
    EXPECT_NO_THROW(cli::CheckLimitCanBeMade("--width", std::to_string(half + 1), true));
}

TEST_F(HiDpi, WithTheClassicThemeIsRefusedBeforeAnythingIsWritten) {
    options = {"--hidpi"};
    const TCliResult r = Full();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("volba --hidpi platí jen s --theme modern"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

}  // namespace
}  // namespace galerie::test
