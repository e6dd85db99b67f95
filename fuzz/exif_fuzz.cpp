// libFuzzer target: TExif::ReadFromFile on arbitrary bytes. The reader works on a file,
// so each input is written to one temporary file first. The program's own errors are
// expected results; anything else (a crash, a sanitizer report, another exception, a
// hang, a leak) is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exif/exif.h"
#include "platform/errors.h"

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/galerie-exif-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(pattern);
    }();
    return path;
}

void RemoveInput() { std::remove(InputPath().c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The path first: a static made after the registration would be gone before it runs.
    static const bool registered = (InputPath(), std::atexit(RemoveInput), true);
    (void)registered;
    std::FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    galerie::TExif exif;
    try {
        exif.ReadFromFile(InputPath());
    } catch (const galerie::EInOutError&) {
        // A short structural read or a negative seek: the reader's documented failure.
    }
    if (exif.SourceFile) std::abort();  // the file must be closed on every path
    return 0;
}
