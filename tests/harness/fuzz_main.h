// The check a fuzz target runs on each input; every target defines it once, beside its checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every check held for the bytes, else what went wrong.
std::string fuzz_check(const uint8_t* data, std::size_t size);
