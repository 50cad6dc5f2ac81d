// The one entry through which the fuzzer and the seed replay test feed bytes to the driver file
// reader: the bytes are taken as a whole driver file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace install_fuzz {

// Reads the bytes as a driver file; when they are a valid one, builds its record and section,
// loads the section back through the printer files store and merges it into a new driver set.
// Empty when every check held, else what went wrong.
std::string fuzz_driver_file(const uint8_t* data, std::size_t size);

}  // namespace install_fuzz
