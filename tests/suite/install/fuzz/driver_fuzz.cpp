// libFuzzer target: arbitrary bytes as a driver file.
#include "tests/harness/fuzz_main.h"
#include "tests/suite/install/fuzz/fuzz_entry.h"

std::string fuzz_check(const uint8_t* data, std::size_t size) { return install_fuzz::fuzz_driver_file(data, size); }
