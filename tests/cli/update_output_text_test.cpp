// What an update says: a dry run names the photograph of each conversion, tells moves of
// whole photographs as ranges and whether the page would change; the update itself
// announces only the photographs it converts (none when it converts none).
#include <regex>

#include "cli/update_fixture.h"

namespace galerie::test {
namespace {

struct TOutputTextCase {
    const char* name;
    std::vector<std::string> before;  // options of the first full run and of the update
    std::function<void(UpdateFixture&)> apply;
    // Lines of the dry run: "@" stands for the output folder.
    std::vector<std::string> dryRunLines;
    // The progress lines of the update itself, in order: "#k" stands for list entry k.
    std::vector<std::string> progressLines;
};

void PrintTo(const TOutputTextCase& c, std::ostream* out) { *out << c.name; }

std::string Expanded(std::string text, const UpdateFixture& f) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, f.Out());
    for (std::size_t at; (at = text.find('#')) != std::string::npos;)
        text.replace(at, 2, f.list[static_cast<std::size_t>(text[at + 1] - '0')]);
    return text;
}

// Lines of stderr that are progress lines ("k/n path").
std::vector<std::string> ProgressLines(const std::string& err) {
    static const std::regex line(R"(^\d+/\d+ .*$)");
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);)
        if (std::regex_match(l, line)) lines.push_back(l);
    return lines;
}

class UpdateOutputText : public UpdateFixture, public ::testing::WithParamInterface<TOutputTextCase> {};

TEST_P(UpdateOutputText, SaysWhatItWouldDoAndAnnouncesOnlyItsConversions) {
    const TOutputTextCase& c = GetParam();
    options = c.before;
    ASSERT_EQ(Full().exitCode, 0);
    c.apply(*this);

    const TCliResult dry = Update({"--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    for (const std::string& line : c.dryRunLines)
        EXPECT_NE(dry.out.find(Expanded(line, *this) + "\n"), std::string::npos) << Expanded(line, *this) << "\n"
                                                                                 << dry.out;
    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    std::vector<std::string> expected;
    for (const std::string& line : c.progressLines) expected.push_back(Expanded(line, *this));
    EXPECT_EQ(ProgressLines(update.err), expected) << update.err;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

const TOutputTextCase kOutputTexts[] = {
    {"NothingChanged", {}, [](UpdateFixture&) {}, {"stránka    @index.htm se nezmění"}, {}},
    // The page reads every photograph's date: none of them is announced.
    {"NothingChangedWithDates", {"--dates"}, [](UpdateFixture&) {}, {"stránka    @index.htm se nezmění"}, {}},
    {"OneChangedWithDates",
     {"--dates"},
     [](UpdateFixture& f) { WriteWholeFile(f.list[3], EncodeBaseline(PatternBitmap(710, 410))); },
     {"převést    fotografie 4 (dovolena-u-more-4.jpg): @obr/004_nahled.jpg, @obr/004.jpg"},
     {"1/1 #3"}},
    {"OnlyRemovedAtTheEnd",
     {},
     [](UpdateFixture& f) { f.list.pop_back(); },
     {"smazat     @obr/006.jpg", "smazat     @obr/006_nahled.jpg", "stránka    @index.htm se změní"},
     {}},
    {"InsertedAtTheFront",
     {},
     [](UpdateFixture& f) { f.list.insert(f.list.begin(), f.NewPhoto("nova.jpg", 400, 300)); },
     {"přesunout  fotografie 1–6 → 2–7", "převést    fotografie 1 (nova.jpg): @obr/001_nahled.jpg, @obr/001.jpg",
      "stránka    @index.htm se změní"},
     {"1/1 #0"}},
    {"TwoSwappedAndOneChanged",
     {},
     [](UpdateFixture& f) {
         std::swap(f.list[1], f.list[2]);
         WriteWholeFile(f.list[4], EncodeBaseline(PatternBitmap(310, 470)));
     },
     {"přesunout  fotografie 2 → 3", "přesunout  fotografie 3 → 2",
      "převést    fotografie 5 (dovolena-u-more-5.jpg): @obr/005_nahled.jpg, @obr/005.jpg",
      "stránka    @index.htm se nezmění"},
     {"1/1 #4"}},
    {"OnlyTheDisplayWidth",
     {},
     [](UpdateFixture& f) {
         f.options = {"--width", "500"};
     },
     {"převést    fotografie 1 (dovolena-u-more-1.jpg): @obr/001.jpg", "stránka    @index.htm se nezmění"},
     {"1/4 #0", "2/4 #2", "3/4 #3", "4/4 #5"}},
};

INSTANTIATE_TEST_SUITE_P(Table, UpdateOutputText, ::testing::ValuesIn(kOutputTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie::test
