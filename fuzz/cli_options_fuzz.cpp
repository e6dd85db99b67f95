// libFuzzer target: galerie-cli's option parser and SplitPageText on file contents (cli_options_input.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = galerie::fuzz::CheckCliOptionsInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "cli_options_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
