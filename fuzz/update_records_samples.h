// Texts of --update's manifest and hash cache, made in code: as the program writes them
// for a gallery of any size, and hostile ones (deep nesting, bracket floods). For the
// fuzz seeds and the tests of the readers.
#pragma once

#include <cstdio>
#include <string>

namespace galerie::samples {

// A content hash as the program writes it, different for each number.
inline std::string HashText(unsigned long long n) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", n * 0x9E3779B97F4A7C15ULL, n + 1);
    return text;
}

// The manifest of a full run over `photographs` photographs, laid out as the program
// writes it (a display and a preview recipe, both outputs of each photograph).
inline std::string ManifestText(int photographs, const std::string& watermark = "Jana ©") {
    std::string outputs;
    for (int i = 1; i <= photographs; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "obr/%03d", i);
        for (int preview = 0; preview < 2; ++preview)
            outputs += std::string(outputs.empty() ? "" : ",\n") + "  {\n   \"file\": \"" + name +
                       (preview ? "_nahled" : "") + ".jpg\",\n   \"hash\": \"" + HashText(2 * i + preview) +
                       "\",\n   \"recipe\": " + std::to_string(preview) + ",\n   \"source\": \"" +
                       HashText(1000000 + i) + "\"\n  }";
    }
    return "{\n \"format\": 1,\n \"outputs\": [\n" + outputs +
           "\n ],\n \"pending\": [],\n \"recipes\": [\n  {\n   \"conversion\": 1,\n   \"enlarge\": true,\n"
           "   \"height\": 800,\n   \"kind\": \"display\",\n   \"orientation\": \"quarter\",\n   \"rotate\": true,\n"
           "   \"watermark\": {\n    \"bold\": false,\n    \"color\": 0,\n    \"font\": \"Courier New\",\n"
           "    \"italic\": false,\n    \"pixelSize\": 15,\n    \"text\": \"" +
           watermark +
           "\",\n    \"visibility\": 1\n   },\n   \"width\": 800\n  },\n  {\n   \"conversion\": 1,\n"
           "   \"enlarge\": true,\n   \"height\": 120,\n   \"kind\": \"preview\",\n   \"orientation\": \"quarter\",\n"
           "   \"rotate\": true,\n   \"width\": 120\n  }\n ]\n}\n";
}

// The hash cache after hashing `files` photographs below `folder`, as the program writes it.
inline std::string CacheText(int files, const std::string& folder = "/home/jana/Obrázky/2024/dovolena/") {
    std::string records;
    for (int i = 1; i <= files; ++i)
        records += std::string(records.empty() ? "" : ",\n") + "  \"" + folder + "IMG_" + std::to_string(10000 + i) +
                   ".jpg\": {\n   \"ctime\": 1797537273547995175,\n   \"device\": 65024,\n   \"hash\": \"" +
                   HashText(i) + "\",\n   \"inode\": " + std::to_string(5308450 + i) +
                   ",\n   \"mtime\": 1797537273542997972,\n   \"size\": " + std::to_string(3000000 + i) + "\n  }";
    return "{\n \"files\": {\n" + records + "\n },\n \"format\": 1\n}";
}

// `open` `depth` times, then `middle`, then `close` as many times.
inline std::string Nested(const std::string& open, int depth, const std::string& middle, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += middle;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// A manifest whose only recipe holds arrays nested `depth` deep (the manifest's own
// containers around it count too: the recipe's innermost array is at depth + 3).
inline std::string DeepRecipeManifest(int depth) {
    return "{\"format\":1,\"recipes\":[{\"a\":" + Nested("[", depth, "", "]") + "}],\"outputs\":[],\"pending\":[]}";
}

}  // namespace galerie::samples
