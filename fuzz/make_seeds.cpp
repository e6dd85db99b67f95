// Writes the crafted seeds of the fuzz targets: small files made in code, no photograph.
//   make_seeds <folder>   writes <folder>/<target>/seed-*.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/jpeg_samples.h"
#include "fuzz/update_records_samples.h"

namespace {

namespace fs = std::filesystem;
using galerie::samples::TBytes;

void Write(const fs::path& folder, const std::string& name, const TBytes& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / ("seed-" + name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

void JpegSeeds(const fs::path& folder) {
    using namespace galerie::samples;
    const std::vector<std::pair<std::string, TSampleOptions>> kinds = {
        {"baseline", {}},
        {"odd-size", {.width = 17, .height = 9}},
        {"grey", {.width = 12, .height = 20, .components = 1}},
        {"progressive", {.width = 24, .height = 16, .progressive = true}},
        {"progressive-grey", {.width = 9, .height = 9, .components = 1, .progressive = true}},
        {"arithmetic", {.arithmetic = true}},
        {"arithmetic-progressive", {.width = 20, .height = 12, .progressive = true, .arithmetic = true}},
        {"restarts", {.width = 16, .height = 48, .restartRows = 1}},
        {"optimised-444", {.optimize = true, .lumaSampling = 1}},
        {"cmyk", {.width = 8, .height = 8, .components = 4}},
    };
    for (const auto& [name, options] : kinds) Write(folder, name + ".jpg", Encode(options));
    const TBytes good = Encode({});
    const TBytes progressive = Encode({.width = 24, .height = 16, .progressive = true});
    Write(folder, "only-soi.jpg", {0xFF, 0xD8});
    Write(folder, "cut-in-header.jpg", Truncated(good, FrameSegment(good).offset + 6));
    Write(folder, "cut-in-first-scan.jpg", Truncated(progressive, FindSegment(progressive, 0xDA).offset + 20));
    const TSegment lastScan = LastSegment(progressive, 0xDA);
    Write(folder, "cut-in-last-scan.jpg", Truncated(progressive, lastScan.offset + lastScan.size - 4));
    Write(folder, "broken-huffman.jpg", WithBrokenHuffmanTable(good));
    Write(folder, "huge.jpg", WithFrameSize(good, 65535, 65535));
    Write(folder, "12-bit.jpg", WithFramePrecision(good, 12));
    Write(folder, "lossless.jpg", WithFrameMarker(good, 0xC3));
    Write(folder, "exif.jpg", WithSegmentAfterSoi(good, 0xE1, ExifPayload(true, 6, "2001:02:03 04:05:06")));
    Write(folder, "app1-length-2.jpg", WithApp1Length(good, 2));
}

void ResizeSeeds(const fs::path& folder) {
    using namespace galerie::samples;
    Write(folder, "le-6", ExifPayload(false, 6, "2001:02:03 04:05:06"));
    Write(folder, "be-8", ExifPayload(true, 8, "2010:11:12 13:14:15"));
    Write(folder, "be-1-markup", ExifPayload(true, 1, "2010:11:12 <b>\"x'&</b>"));
    Write(folder, "past-the-end", ExifOffsetsPastTheEnd());
    Write(folder, "directory-past-the-end", ExifDirectoryPastTheEnd());
    Write(folder, "offset-negative", ExifOffsetNegative());
    Write(folder, "huge-counts", ExifHugeCounts());
    Write(folder, "offset-loop", ExifOffsetLoop());
    Write(folder, "empty", {});
}

void StrToIntSeeds(const fs::path& folder) {
    // Kept as laid out: three seeds to a line.
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"decimal", "120"},         {"blank", " 120"},          {"dollar", "$78"},
        {"x", "x1F"},               {"0x", "-0X7fffffff"},      {"min", "-2147483648"},
        {"over", "2147483648"},     {"plus", "+5"},             {"trailing", "120 "},
        {"letters", "abc"},         {"zeros", "000000000000000000042"}, {"sign-only", "-"},
    };
    // clang-format on
    for (const auto& [name, text] : texts) Write(folder, name, Text(text));
}

void CliOptionsSeeds(const fs::path& folder) {
    auto pieces = [](std::initializer_list<std::string> list) {
        std::string joined;
        for (const std::string& p : list) {
            if (&p != list.begin()) joined += std::string(2, '\0');  // the pieces' separator
            joined += p;
        }
        return Text(joined);
    };
    Write(folder, "header-footer",
          pieces({"<html>\r\n<body>\r\n", "</body>\n</html>", "", "--header", "@h", "--footer=@f", "a.jpg"}));
    Write(folder, "list", pieces({"", "", "a.jpg\n\nb.jpg\r\nc.jpg", "--list", "@l", "-q", "--jobs", "2"}));
    Write(folder, "settings",
          pieces({"", "", "", "-o", "out", "--image-folder=img", "--visibility", "10", "--color", "#A0b0C0", "--width",
                  "$78", "--dates", "--", "-x.jpg"}));
    Write(folder, "help", pieces({"", "", "", "--help"}));
    Write(folder, "missing-value", pieces({"", "", "", "--color"}));
}

}  // namespace

void UpdateRecordsSeeds(const fs::path& folder) {
    using namespace galerie::samples;
    const std::string hash = HashText(1);
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"manifest", ManifestText(3)},
        {"manifest-pending", R"({"format":1,"recipes":[{}],"outputs":[],"pending":["obr/001.jpg","obr/002.jpg"]})"},
        {"manifest-sections-as-objects",
         R"({"format":1,"recipes":{"b":{"x":2},"a":{"x":1}},"outputs":{"k":{"file":"a.jpg","hash":")" + hash +
             R"(","source":")" + hash + R"(","recipe":1.5}},"pending":"obr/001.jpg","format":1})"},
        {"manifest-newer", R"({"format":2,"recipes":[],"outputs":[],"pending":[]})"},
        {"manifest-deep-recipe-at-limit", DeepRecipeManifest(61)},
        {"manifest-deep-recipe-beyond-limit", DeepRecipeManifest(62)},
        {"manifest-deep", R"({"format":1,"recipes":[)" + Nested("[", 200, "", "]") + "]}"},
        {"manifest-huge-string", R"({"format":1,"recipes":[{"t":")" + std::string(30000, 'x') +
                                     R"("}],"outputs":[],"pending":[")" + std::string(20000, 'y') + R"("]})"},
        {"cache", CacheText(3)},
        {"cache-files-array",
         R"({"format":1,"files":[{"size":1,"mtime":2,"ctime":3,"inode":4,"device":5,"hash":")" + hash + R"("}]})"},
        {"cache-repeated-path",
         R"({"format":1.0,"files":{"/a":7,"/a":{"size":true,"mtime":2,"ctime":3,"inode":4,"device":5,"hash":")" + hash +
             R"("}}})"},
        {"cache-deep", R"({"format":1,"files":{"/a":{"x":)" + Nested("{\"y\":", 100, "0", "}") + "}}}"},
        {"cache-huge-path", R"({"format":1,"files":{")" + std::string(40000, 'p') +
                                R"(":{"size":1,"mtime":2,"ctime":3,"inode":4,"device":5,"hash":")" + hash + R"("}}})"},
        {"bracket-flood", std::string(16384, '[')},
        {"brace-flood", Nested("{\"a\":", 3000, "1", "}")},
    };
    for (const auto& [name, text] : texts) Write(folder, name + ".json", Text(text));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    JpegSeeds(root / "jpeg");
    ResizeSeeds(root / "resize");
    StrToIntSeeds(root / "str_to_int");
    CliOptionsSeeds(root / "cli_options");
    UpdateRecordsSeeds(root / "update_records");
    return 0;
}
