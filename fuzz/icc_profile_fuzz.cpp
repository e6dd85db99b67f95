// libFuzzer target: the ICC profile reassembly on arbitrary bytes (icc_profile_input.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = galerie::fuzz::CheckIccProfileInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "icc_profile_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
