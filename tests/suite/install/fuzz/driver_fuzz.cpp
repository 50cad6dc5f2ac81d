// libFuzzer target: arbitrary bytes as a driver file.
#include <cstdio>
#include <cstdlib>

#include "tests/suite/install/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string err = install_fuzz::fuzz_driver_file(data, size);
    if (!err.empty()) {
        std::fprintf(stderr, "driver file fuzz check failed: %s\n", err.c_str());
        std::abort();
    }
    return 0;
}
