// The libFuzzer entry of every fuzz target: a failed check aborts with what went wrong, so
// libFuzzer keeps the input as a crash.
#include "tests/harness/fuzz_main.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string err = fuzz_check(data, size);
    if (!err.empty()) {
        std::fprintf(stderr, "fuzz check failed: %s\n", err.c_str());
        std::abort();
    }
    return 0;
}
