// galerie-cli --update converts exactly the outputs whose bytes an edit changes: after
// each edit the files written anew are the files that hold new bytes (counted by comparing
// the folder before and after), the summary's photographs are theirs, and the folder is
// what a fresh full run makes.
#include <algorithm>
#include <functional>
#include <set>

#include "cli/update_fixture.h"
#include "gallery/exif_jpeg_fixture.h"

namespace galerie::test {
namespace {

struct TLeastWorkEdit {
    const char* name;
    std::vector<std::string> before;  // options of the first full run
    std::function<void(UpdateFixture&)> apply;
    bool changesBytes;  // whether any output gets bytes the folder did not hold before
};

void PrintTo(const TLeastWorkEdit& edit, std::ostream* out) { *out << edit.name; }

// The output images below a folder, by name.
std::map<std::string, std::string> ImagesBelow(const std::string& folder) {
    std::map<std::string, std::string> images;
    for (auto& [name, bytes] : FilesBelow(folder))
        if (name.ends_with(".jpg")) images.emplace(name, std::move(bytes));
    return images;
}

// The images whose bytes no image held before (wherever it was): the conversions an
// update cannot avoid.
std::set<std::string> WithNewBytes(const std::map<std::string, std::string>& before,
                                   const std::map<std::string, std::string>& after) {
    std::set<std::string> old;
    for (const auto& [name, bytes] : before) old.insert(bytes);
    std::set<std::string> changed;
    for (const auto& [name, bytes] : after)
        if (!old.count(bytes)) changed.insert(name);
    return changed;
}

// "obr/jana-007_nahled.jpg" → 7: the list position its name carries.
int PhotographOf(const std::string& name) {
    std::string stem = fs::path(name).stem().string();
    if (stem.ends_with("_nahled")) stem.resize(stem.size() - 7);
    std::size_t digits = 0;
    while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[stem.size() - 1 - digits]))) ++digits;
    return std::stoi(stem.substr(stem.size() - digits));
}

class UpdateLeastWork : public UpdateFixture, public ::testing::WithParamInterface<TLeastWorkEdit> {
public:
    void SetUp() override {
        UpdateFixture::SetUp();
        // Every EXIF orientation code, on a photograph wider than high, so that each turn
        // and mirror shows in the pixels.
        for (std::uint16_t code = 1; code <= 8; ++code) {
            const std::string path = Photos() + "orientace-" + std::to_string(code) + ".jpg";
            WriteJpegWithExif(path, PatternBitmap(360, 240), ExifFields::Orientation(code));
            list.push_back(path);
        }
    }
};

TEST_P(UpdateLeastWork, ConvertsExactlyTheOutputsWhoseBytesChange) {
    const TLeastWorkEdit& edit = GetParam();
    options = edit.before;
    const TCliResult first = Full();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    DateBack(Out());
    const auto before = ImagesBelow(Out());

    edit.apply(*this);
    const TCliResult update = Update();
    ASSERT_EQ(update.exitCode, 0) << update.err;

    const std::set<std::string> changed = WithNewBytes(before, ImagesBelow(Out()));
    EXPECT_EQ(!changed.empty(), edit.changesBytes) << ::testing::PrintToString(changed);
    const auto anew = WrittenAnewBelow(Out(), ".jpg");
    EXPECT_EQ(std::set<std::string>(anew.begin(), anew.end()), changed) << update.out;
    std::set<int> photographs;
    for (const std::string& name : changed) photographs.insert(PhotographOf(name));
    EXPECT_EQ(SummaryOf(update.out).converted, static_cast<int>(photographs.size())) << update.out;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

// Kept as laid out: one edit per entry.
// clang-format off
const TLeastWorkEdit kLeastWorkEdits[] = {
    {"PreviewSizeOnly", {}, [](UpdateFixture& f) { f.options = {"--preview-width", "90", "--preview-height", "90"}; }, true},
    {"DisplaySizeOnly", {}, [](UpdateFixture& f) { f.options = {"--width", "500", "--height", "500"}; }, true},
    {"OrientationModeOnCodesOneToEight", {}, [](UpdateFixture& f) { f.options = {"--orientation", "all"}; }, true},
    {"NoEnlargeOnSmallAndLarge", {}, [](UpdateFixture& f) { f.options = {"--no-enlarge"}; }, true},
    {"WatermarkText", {"--watermark-text", "(c) Jana"},
     [](UpdateFixture& f) { f.options = {"--watermark-text", "(c) Jana N."}; }, true},
    {"Prefix", {}, [](UpdateFixture& f) { f.options = {"--prefix", "jana-"}; }, false},
    {"ImageFolder", {}, [](UpdateFixture& f) { f.options = {"--image-folder", "obrazky"}; }, false},
    {"Order", {}, [](UpdateFixture& f) { std::reverse(f.list.begin(), f.list.end()); }, false},
    {"Insertion", {},
     [](UpdateFixture& f) { f.list.insert(f.list.begin() + 3, {f.NewPhoto("nova-a.jpg", 400, 300)}); }, true},
    {"Removal", {}, [](UpdateFixture& f) { f.list.erase(f.list.begin() + 2, f.list.begin() + 5); }, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, UpdateLeastWork, ::testing::ValuesIn(kLeastWorkEdits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie::test
