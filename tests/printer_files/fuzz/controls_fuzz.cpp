// libFuzzer target: arbitrary bytes as quillpad.cfg.
#include <cstdio>
#include <cstdlib>

#include "tests/printer_files/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string err = pf_fuzz::fuzz_controls_file(data, size);
    if (!err.empty()) {
        std::fprintf(stderr, "printer files fuzz check failed: %s\n", err.c_str());
        std::abort();
    }
    return 0;
}
