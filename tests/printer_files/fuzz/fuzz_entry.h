// The one entry through which the fuzzer and the seed replay test feed bytes to the controls file
// reader: the bytes are taken as a whole quillpad.cfg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pf_fuzz {

// Reads the slot directory and every section it names, and runs the save, copy and remove
// transforms on the result. Empty when every check held, else what went wrong.
std::string fuzz_controls_file(const uint8_t* data, std::size_t size);

}  // namespace pf_fuzz
