// The update's records (manifest, hash cache, recipes) are written piece by piece instead
// of as nlohmann documents, whose destructor allocates and so aborts a run that ran out of
// memory. Their texts must stay byte for byte what dump() of those documents wrote: each
// test builds the document here and compares.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "gallery/conversion_version.h"
#include "gallery/fake_host.h"
#include "gallery/text_tile.h"
#include "gallery/update/json_text.h"
#include "gallery/update/manifest.h"
#include "gallery/update/output_recipe.h"
#include "gallery/update/source_hash_cache_file.h"
#include "platform/str_to_int.h"

namespace galerie {
namespace {

using nlohmann::json;

// Writes `value` through `out` member by member; from depth `compactFrom` on, values are
// handed over as dump() text to be laid out anew.
void WriteDocument(TJsonText& out, const json& value, int depth, int compactFrom) {
    // With compactFrom 0 the whole document is handed over at once, with 1 its members; 99 lies
    // deeper than these documents go, so containers and texts are written by their own calls.
    if (depth >= compactFrom) return out.Compact(value.dump());
    switch (value.type()) {
        case json::value_t::object:
            out.OpenObject();
            for (const auto& [key, member] : value.items()) {
                out.Key(key);
                WriteDocument(out, member, depth + 1, compactFrom);
            }
            return out.Close();
        case json::value_t::array:
            out.OpenArray();
            for (const auto& element : value) WriteDocument(out, element, depth + 1, compactFrom);
            return out.Close();
        case json::value_t::string: return out.String(value.get<std::string>());
        case json::value_t::boolean: return out.Boolean(value.get<bool>());
        // The parser keeps a whole number as number_integer when it is negative, such as -12; 4096
        // becomes number_unsigned and takes the default branch as its dump() text.
        case json::value_t::number_integer: return out.Integer(value.get<long long>());
        default: return out.Compact(value.dump());  // null, fractions, numbers beyond long long
    }
}

// Between them the documents hold what a layout can trip over: empty containers that stay on one
// line, structural characters and escapes inside texts, deep nesting, and the ends of the 64-bit
// ranges.
const char* const kDocuments[] = {
    R"({})",
    R"([])",
    R"("a text alone")",
    R"(-12)",
    R"({"a": {}, "b": [], "c": [{}, []], "d": [[[]]]})",
    R"({"files": {"/home/jana/fotky/dovolená u moře.jpg": {"ctime": 1700000000123456789, "device": 2049,
        "hash": "0123456789abcdef0123456789abcdef", "inode": -5, "mtime": 0, "size": 4096}}, "format": 1})",
    R"({"brackets {[,:]} in a text": "and \"quotes\", \\ back\\slashes, \t\n\u0001 controls, \u007f",
        "nested": [1, [2, [3, {"x": [true, false, null]}]], "end"], "numbers": [0.5, -0.0, 1e300,
        18446744073709551615, -9223372036854775808], "emoji": "🌊 €"})",
    R"({"recipes": [{"conversion": 1, "enlarge": true, "height": 90, "kind": "preview", "rotate": true,
        "width": 120}, {"watermark": {"bold": false, "text": {"bytes": "ff00"}, "visibility": 3}}]})",
};

TEST(JsonText, LaysOutEveryDocumentAsDumpDoes) {
    for (const char* document : kDocuments) {
        // json objects keep their keys sorted, so items() and dump() walk the members in the same
        // order, whatever order the text above has them in.
        const json value = json::parse(document);
        for (const int indent : {-1, 0, 1, 4}) {
            for (const int compactFrom : {0, 1, 2, 3, 99}) {
                SCOPED_TRACE(std::string(document) + ", indent " + std::to_string(indent) + ", compact from " +
                             std::to_string(compactFrom));
                TJsonText text(indent);
                WriteDocument(text, value, 0, compactFrom);
                EXPECT_EQ(text.Text(), value.dump(indent));
            }
        }
    }
}

TEST(JsonText, TextsThatAreNoUtf8AreReplacedOrRefusedAsDumpDoes) {
    // The byte e1 would start a three-byte character but a hyphen follows, and ff cannot occur in
    // UTF-8 at all. The text serves as key and as value because both ways of writing need the
    // check.
    const std::string bad = "dovolen\xe1-\xff.jpg";
    const json document = {{bad, bad}};
    TJsonText replaced(1, true);
    replaced.OpenObject();
    replaced.Key(bad);
    replaced.String(bad);
    replaced.Close();
    EXPECT_EQ(replaced.Text(), document.dump(1, ' ', false, json::error_handler_t::replace));

    TJsonText strict(1);
    strict.OpenArray();
    EXPECT_THROW(strict.String(bad), json::type_error);
    EXPECT_THROW(strict.Key(bad), json::type_error);
}

TEST(JsonText, RefusesACompactValueThatIsNoJson) {
    // The inputs fail at different points: unclosed, a key without a value, a trailing comma,
    // brackets that balance in number but not in order, an unfinished text. Counting brackets
    // would let }{ through.
    for (const char* text : {"", "{", "{\"a\":}", "[1,]", "}{", "\"open"}) {
        TJsonText out(1);
        EXPECT_THROW(out.Compact(text), std::invalid_argument) << text;
    }
}

// Names the manifest leaves out: outside the folder, in another spelling, or no UTF-8.
bool Unrecordable(const std::string& name) {
    // Looking for ff is enough as a UTF-8 check here, because it is the one invalid byte that the
    // manifest below uses in its names.
    return NormalOutputName(name) != name || name.find('\xff') != std::string::npos;
}

// The manifest as dump(1) of its document wrote it.
std::string ManifestDocumentText(const TManifest& manifest, const std::vector<std::string>& expectedRecipes,
                                 const std::vector<std::size_t>& recipeOfOutput) {
    json recipes = json::array();
    // Recipes are kept as objects in a shared list, not as quoted texts, and an output names its
    // recipe by the position in that list.
    for (const auto& recipe : expectedRecipes) recipes.push_back(json::parse(recipe));
    json outputs = json::array();
    std::size_t k = 0;
    for (const auto& rec : manifest.outputs) {
        // Skipped before k advances, so recipeOfOutput has an entry for an output that is really
        // recorded and none for those left out.
        if (Unrecordable(rec.name)) continue;
        outputs.push_back(
            {{"file", rec.name}, {"hash", rec.hash}, {"source", rec.source}, {"recipe", recipeOfOutput[k++]}});
    }
    json pending = json::array();
    for (const auto& name : manifest.pending)
        if (!Unrecordable(name)) pending.push_back(name);
    // The keys come out sorted, as format, outputs, pending, recipes, and not in the order given
    // here, so ManifestText has to write them that way. dump() ends without a line break; the
    // manifest's text has one.
    const json document = {{"format", 1}, {"recipes", recipes}, {"outputs", outputs}, {"pending", pending}};
    return document.dump(1) + "\n";
}

TEST(ManifestText, IsTheDocumentsDumpByteForByte) {
    const std::string preview =
        R"({"conversion":1,"enlarge":true,"height":90,"kind":"preview","rotate":true,"width":120})";
    const std::string display =
        R"({"conversion":1,"enlarge":false,"height":600,"kind":"display","rotate":false,"watermark":{"bold":true,)"
        R"("color":16777215,"font":{"bytes":"ff"},"italic":false,"pixelSize":24,"text":"(c) \"Jana\" {[,:]}",)"
        R"("visibility":3},"width":800})";
    const std::string hash(32, 'a'), source(32, 'b');
    TManifest manifest;
    // Recipes are numbered by first use: the preview gets 0 and the display 1. The two
    // unrecordable outputs drop out, leaving 001_nahled, 001, 002_nahled and dovolená with 0, 1,
    // 0, 1.
    manifest.outputs = {{"obr/001_nahled.jpg", hash, source, preview}, {"obr/001.jpg", hash, source, display},
                        {"../mimo.jpg", hash, source, display},   // never recorded
                        {"obr/\xff.jpg", hash, source, display},  // no UTF-8: never recorded
                        {"obr/002_nahled.jpg", hash, source, preview}, {"obr/dovolená.jpg", hash, source, display}};
    manifest.pending = {"obr/003.jpg", "obr/004 \"x\".jpg", "../pryč.jpg", "obr/\xff"};
    EXPECT_EQ(ManifestText(manifest), ManifestDocumentText(manifest, {preview, display}, {0, 1, 0, 1}));
    EXPECT_EQ(ManifestText(TManifest{}), ManifestDocumentText(TManifest{}, {}, {}));
}

TEST(SourceHashCacheText, IsTheDocumentsDumpByteForByte) {
    TCachedHashes records;
    records["/fotky/a.jpg"] = {{4096, 1700000000123456789, 1700000000987654321, 1234567, 2049},
                               std::string(32, 'c'),
                               TSourceHeader{4000, 3000, 6}};
    records["/fotky/dovolená \"u moře\".jpg"] = {{1, -1, 0, 0, -2049}, std::string(32, 'd'), std::nullopt};
    records["/fotky/\xff\xfe.jpg"] = {{2, 3, 4, 5, 6}, std::string(32, 'e'), std::nullopt};  // written with stand-ins
    records["/fotky/smazana.jpg"] = {{7, 8, 9, 10, 11}, std::string(32, 'f'), std::nullopt};
    const auto keep = [](const std::string& path) { return path != "/fotky/smazana.jpg"; };

    json files = json::object();
    for (const auto& [path, record] : records) {
        if (!keep(path)) continue;
        const TFileStamp& s = record.stamp;
        files[path] = {{"size", s.size},   {"mtime", s.mtime},   {"ctime", s.ctime},
                       {"inode", s.inode}, {"device", s.device}, {"hash", record.hash}};
        if (record.header)
            for (const auto& [key, value] : {std::pair{"width", record.header->width},
                                             {"height", record.header->height},
                                             {"orientation", record.header->orientation}})
                files[path][key] = value;
    }
    const json document = {{"format", 1}, {"files", files}};
    // The path that is no UTF-8 still gets its record: its bad bytes turn into replacement
    // characters, where the default handling would throw and give no text at all.
    EXPECT_EQ(SourceHashCacheText(records, keep), document.dump(1, ' ', false, json::error_handler_t::replace));
    // json::object() matters for the comparison: a default json would be written as null, while a
    // cache without records has an empty object under files.
    EXPECT_EQ(SourceHashCacheText({}, keep), json({{"format", 1}, {"files", json::object()}}).dump(1));
}

// The recipe as its document, read in the order the conversion reads the settings.
std::string RecipeDocumentText(TGallerySettings& s, TRunHost& host, TOutputKind kind,
                               const std::function<std::string(const std::string&)>& hashOf) {
    // dump() is tried for its exception alone: it throws on a text that is no UTF-8. Such a text
    // is stored as hexadecimal digits in an object, so the byte ff becomes {"bytes":"ff"} and
    // cannot be confused with the ordinary text "ff".
    const auto textValue = [](const std::string& text) -> json {
        try {
            (void)json(text).dump();
            return text;
        } catch (const json::exception&) {
            static constexpr char kDigits[] = "0123456789abcdef";
            std::string hex;
            // The unsigned type matters: e1 gives the digits at 14 and 1, whereas a negative char
            // would index outside the table.
            for (unsigned char c : text) hex += {kDigits[c >> 4], kDigits[c & 15]};
            return {{"bytes", hex}};
        }
    };
    const bool preview = kind == TOutputKind::Preview;
    const TOutputImage& image = OutputImageOf(kind);
    // A braced list is evaluated from left to right, so height is read before width, then the turn
    // and the enlargement. The test compares the reads too, so regrouping these entries would
    // break it even though the text has its keys sorted.
    json recipe = {
        {"conversion", kConversionVersion}, {"kind", preview ? "preview" : "display"},
        {"height", (s.*image.maxHeight)()}, {"width", (s.*image.maxWidth)()},
        {"rotate", s.RotateByExif()},       {"enlarge", s.EnlargeSmallPhotographs()},
    };
    // The orientation mode is read and written only when turning is on; with it off, a change of
    // mode leaves the recipe as it was.
    if (s.RotateByExif()) recipe["orientation"] = s.OrientationMode() == TOrientationMode::All ? "all" : "quarter";
    // A preview ends before the watermark settings are read, so a changed watermark alters the
    // display recipe and not the preview's.
    if (preview) return recipe.dump();
    // Both are read before either is tested; skipping the picture when there is a text would
    // change the reads that the test compares.
    const std::string text = s.WatermarkText();
    const std::string picture = s.WatermarkPicture();
    if (text.empty() && picture.empty()) return recipe.dump();
    json mark = {{"visibility", s.WatermarkVisibility()}};
    if (!text.empty()) {
        const std::string sizeText = s.WatermarkFontSizeText();
        mark["text"] = textValue(text);
        mark["font"] = textValue(s.WatermarkFontName());
        // The computed pixel size goes into the recipe, not the setting's text, and the host's
        // screen resolution is one of its inputs.
        mark["pixelSize"] = WatermarkPixelSize(sizeText, StrToInt(sizeText), host.ScreenPixelsPerInch());
        mark["bold"] = s.WatermarkBold();
        mark["italic"] = s.WatermarkItalic();
        mark["color"] = s.WatermarkColor();
    } else {
        // What hashOf gives for the picture goes in, not the path itself, so another picture under
        // the old name can make a different recipe.
        mark["picture"] = hashOf(picture);
    }
    recipe["watermark"] = mark;
    return recipe.dump();
}

struct TRecipeCase {
    const char* name;
    std::function<void(test::FakeSettings&)> set;
};

void PrintTo(const TRecipeCase& c, std::ostream* out) { *out << c.name; }

const TRecipeCase kRecipeCases[] = {
    {"the defaults", [](test::FakeSettings&) {}},
    {"no turn, no enlargement",
     [](test::FakeSettings& s) {
         s.rotateByExif = false;
         s.enlargeSmall = false;
     }},
    {"all eight orientations", [](test::FakeSettings& s) { s.orientationMode = TOrientationMode::All; }},
    {"other limits",
     [](test::FakeSettings& s) {
         s.previewMaxWidth = "200";
         s.imageMaxHeight = "1080";
     }},
    {"a text watermark",
     [](test::FakeSettings& s) {
         s.watermarkText = "(c) \"Jana\" Nováková {[,:]}";
         s.watermarkFontName = "Liberation Sans";
         s.watermarkBold = true;
         s.watermarkItalic = true;
         s.watermarkColor = 0xffffff;
         s.watermarkVisibility = 7;
         s.watermarkFontSize = "24";
     }},
    {"a watermark text and font that are no UTF-8",
     [](test::FakeSettings& s) {
         s.watermarkText = "(c) Nov\xe1kov\xe1";
         s.watermarkFontName = "\xff";
     }},
    {"a picture watermark", [](test::FakeSettings& s) { s.watermarkPicture = "/fotky/logo.png"; }},
    {"a text and a picture: the text counts",
     [](test::FakeSettings& s) {
         s.watermarkText = "Jana";
         s.watermarkPicture = "/fotky/logo.png";
     }},
};

class OutputRecipes : public ::testing::TestWithParam<TRecipeCase> {};

TEST_P(OutputRecipes, AreTheDocumentsDumpReadInTheSameOrder) {
    const auto hashOf = [](const std::string& path) { return "hash of " + path; };
    for (const TOutputKind kind : {TOutputKind::Preview, TOutputKind::Display}) {
        // Two settings objects, because each keeps its own record of reads; a shared one would mix
        // the reads of the reference with those of OutputRecipe.
        test::FakeSettings expected, actual;
        GetParam().set(expected);
        GetParam().set(actual);
        test::FakeHost host;
        const std::string expectedText = RecipeDocumentText(expected, host, kind, hashOf);
        EXPECT_EQ(OutputRecipe(actual, host, kind, hashOf), expectedText);
        EXPECT_EQ(actual.reads, expected.reads);
    }
}

// googletest allows just letters, digits and underscores in these names, so the case texts with
// their spaces cannot be used; the first case is called Case0.
INSTANTIATE_TEST_SUITE_P(Table, OutputRecipes, ::testing::ValuesIn(kRecipeCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace galerie
