// libFuzzer target: arbitrary bytes as what a terminal sent.
#include "tests/harness/fuzz_main.h"
#include "tests/platform/fuzz/key_fuzz_entry.h"

std::string fuzz_check(const uint8_t* data, std::size_t size) { return key_fuzz::check_key_decoder(data, size); }
