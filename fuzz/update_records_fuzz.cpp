// libFuzzer target: the readers of --update's manifest and hash cache (update_records_input.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = galerie::fuzz::CheckUpdateRecordsInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "update_records_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
