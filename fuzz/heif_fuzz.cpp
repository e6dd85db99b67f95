// libFuzzer target: a HEIF file's decode, EXIF record and ICC profile (heif_input.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = galerie::fuzz::CheckHeifInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "heif_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
