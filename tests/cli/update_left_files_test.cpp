// Files that look like the program's images but that no record vouches for (a gallery made
// without a manifest, an output edited by hand): an update names each and leaves it,
// --update --adopt deletes exactly those, and nothing else is ever taken for one: not a
// name the program would not give, not a photograph of the list.
#include <regex>
#include <set>

#include "cli/update_fixture.h"

namespace galerie::test {
namespace {

// The paths an update's notice names, relative to the output folder.
std::set<std::string> NamedAsLeft(const std::string& err, const std::string& out) {
    static const std::regex line("soubor \"([^\"]+)\" vypadá jako obrázek galerie");
    std::set<std::string> named;
    for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it) {
        const std::string path = (*it)[1];
        named.insert(path.starts_with(out) ? path.substr(out.size()) : path);
    }
    return named;
}

std::set<std::string> NamesOf(const std::map<std::string, std::string>& files) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    return names;
}

class UpdateLeftFiles : public UpdateFixture {
public:
    // Files of someone else's beside the outputs, each only like an output's name.
    void PutStrangers() {
        for (const char* name : {"obr/0001.jpg", "obr/x005.jpg", "obr/005.jpeg", "obr/poznamky.txt"})
            WriteWholeFile(Out() + name, {'x'});
    }
    static constexpr const char* kStrangers[] = {"obr/0001.jpg", "obr/x005.jpg", "obr/005.jpeg", "obr/poznamky.txt"};
};

TEST_F(UpdateLeftFiles, AGalleryWithoutAManifestKeepsTheLeftFilesUntilAdopted) {
    ASSERT_EQ(Full().exitCode, 0);
    fs::remove(Out() + "galerie-manifest.json");  // as the window of an older version left it
    PutStrangers();
    // A photograph of the list that lives in the output folder under an output's name.
    const std::string photoInside = Out() + "obr/010.jpg";
    fs::copy_file(list[2], photoInside);
    list = {list[0], list[1], photoInside};
    const std::set<std::string> left = {"obr/004.jpg",        "obr/004_nahled.jpg", "obr/005.jpg",
                                        "obr/005_nahled.jpg", "obr/006.jpg",        "obr/006_nahled.jpg"};

    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(NamedAsLeft(update.err, Out()), left) << update.err;
    EXPECT_NE(update.err.find("--adopt"), std::string::npos) << update.err;
    for (const std::string& name : left) EXPECT_TRUE(fs::exists(Out() + name)) << name;

    const auto beforeAdopting = FilesBelow(Out());
    const TCliResult dry = Update({"--dry-run", "--adopt"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    for (const std::string& name : left)
        EXPECT_NE(dry.out.find("smazat     " + Out() + name + "\n"), std::string::npos) << name << "\n" << dry.out;
    EXPECT_EQ(FilesBelow(Out()), beforeAdopting);

    const TCliResult adopt = Update({"--adopt"});
    ASSERT_EQ(adopt.exitCode, 0) << adopt.err;
    EXPECT_EQ(SummaryOf(adopt.out).deleted, static_cast<int>(left.size())) << adopt.out;
    EXPECT_TRUE(NamedAsLeft(adopt.err, Out()).empty()) << adopt.err;
    auto expected = NamesOf(beforeAdopting);
    for (const std::string& name : left) expected.erase(name);
    EXPECT_EQ(NamesOf(FilesBelow(Out())), expected);
    EXPECT_EQ(SlurpText(photoInside), SlurpText(list[0].substr(0, list[0].rfind('/') + 1) + "dovolena-u-more-3.jpg"));
    auto outputs = FilesBelow(Out());
    for (const char* name : kStrangers) EXPECT_EQ(outputs.erase(name), 1u) << name;
    outputs.erase("obr/010.jpg");
    EXPECT_EQ(outputs, FreshTree());
}

// An output edited by hand is no longer the recorded one: it is named under the pattern
// the manifest's records were made by, also after the prefix changed.
TEST_F(UpdateLeftFiles, AnOutputEditedByHandUnderTheManifestsPrefixIsNamed) {
    options = {"--prefix", "jana-"};
    ASSERT_EQ(Full().exitCode, 0);
    WriteWholeFile(Out() + "obr/jana-006.jpg", {'u', 'p', 'r', 'a', 'v', 'e', 'n', 'o'});
    options = {};
    list.pop_back();

    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(NamedAsLeft(update.err, Out()), std::set<std::string>{"obr/jana-006.jpg"}) << update.err;
    EXPECT_TRUE(fs::exists(Out() + "obr/jana-006.jpg"));
    const TCliResult adopt = Update({"--adopt"});
    ASSERT_EQ(adopt.exitCode, 0) << adopt.err;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(UpdateLeftFiles, AFullRunSaysHowManyRecordedFilesItNoLongerWrites) {
    ASSERT_EQ(Full().exitCode, 0);
    list.resize(4);
    const TCliResult full = Full();
    ASSERT_EQ(full.exitCode, 0) << full.err;
    EXPECT_NE(full.err.find("které tento běh už nepíše: 4; smaže je galerie-cli --update"), std::string::npos)
        << full.err;
    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(SummaryOf(update.out).deleted, 4);
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
    const TCliResult again = Full();
    EXPECT_EQ(again.err.find("nepíše"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace galerie::test
