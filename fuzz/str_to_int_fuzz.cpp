// libFuzzer target: the integer conversion of a setting's text (str_to_int_input.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = galerie::fuzz::CheckStrToIntInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "str_to_int_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
