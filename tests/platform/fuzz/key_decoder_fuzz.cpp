// libFuzzer target: arbitrary bytes as what a terminal sent.
#include <cstdio>
#include <cstdlib>

#include "tests/platform/fuzz/key_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string err = key_fuzz::check_key_decoder(data, size);
    if (!err.empty()) {
        std::fprintf(stderr, "key decoder fuzz check failed: %s\n", err.c_str());
        std::abort();
    }
    return 0;
}
