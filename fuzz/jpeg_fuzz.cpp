// libFuzzer target: the JPEG class's load and decode on arbitrary bytes (jpeg_input.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = galerie::fuzz::CheckJpegInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "jpeg_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
