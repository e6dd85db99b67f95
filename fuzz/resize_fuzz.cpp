// libFuzzer target: a whole run on a photograph whose APP1 payload is the input (resize_input.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = galerie::fuzz::CheckResizeInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "resize_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
