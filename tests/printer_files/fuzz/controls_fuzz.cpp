// libFuzzer target: arbitrary bytes as quillpad.cfg.
#include "tests/harness/fuzz_main.h"
#include "tests/printer_files/fuzz/fuzz_entry.h"

std::string fuzz_check(const uint8_t* data, std::size_t size) { return pf_fuzz::fuzz_controls_file(data, size); }
