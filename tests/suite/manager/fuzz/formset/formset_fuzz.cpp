// libFuzzer target: arbitrary bytes as a FormSet file.
#include "tests/harness/fuzz_main.h"
#include "tests/suite/manager/fuzz/archive_fuzz_entry.h"

std::string fuzz_check(const uint8_t* data, std::size_t size) {
    return archive_fuzz::check_formset_reader(data, size);
}
