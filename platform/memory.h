// Conventional memory blocks (DOS function 48h), for memory a program takes whole at start.
#pragma once

#include <cstddef>

namespace platform {

// A block of at least bytes bytes, zero-filled, or nullptr when refused (tests can make it refuse).
void* memory_allocate(std::size_t bytes);
void memory_release(void* block);

}  // namespace platform
