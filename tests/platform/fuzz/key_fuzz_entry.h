// The one entry through which the fuzzer and the seed replay test feed bytes to the key decoder:
// the bytes are taken as what a terminal sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace key_fuzz {

// Decodes the bytes whole, byte by byte and cut in two at a place the first byte chooses (the keys
// must be the same), and inside a control string (nothing of it may become a key). Empty when
// every check held, else what went wrong.
std::string check_key_decoder(const uint8_t* data, std::size_t size);

}  // namespace key_fuzz
