// The private heap of the window memory: a best-fit allocator with boundary tags.
//
// Addresses inside the heap are 16-bit offsets from the start of the memory (0 is never a valid
// block), which keeps the window records small and lets the whole heap stay below 64 KB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace windows::detail {

// Per allocation overhead in bytes: a header (used marker, size) and a trailing size.
constexpr unsigned overhead = 6;
// Smallest block: room for the free-list links of a free block.
constexpr unsigned min_block = 12;
// The heap never grows beyond this (sizes and offsets are 16 bits).
constexpr std::size_t max_bytes = 65534;

struct Heap {
    uint8_t* base = nullptr;
    unsigned size = 0;       // bytes in use by the heap (even)
    uint16_t free_head = 0;  // first free block, 0 when none
};

// Takes the memory as one free block. False when it is too small for any block.
bool heap_init(Heap& heap, void* memory, std::size_t bytes);

// Offset of bytes usable bytes (even-aligned), or 0 when no free block is large enough.
uint16_t heap_alloc(Heap& heap, unsigned bytes);
// Gives a block back, merging it with free neighbours. False (nothing done) when offset is not a
// block in use.
bool heap_free(Heap& heap, uint16_t offset);

struct HeapStats {
    unsigned total_free = 0;  // what requests could use, summed over the free blocks
    unsigned largest = 0;     // the largest request that would succeed
    unsigned blocks = 0;      // free blocks
};
HeapStats heap_stats(const Heap& heap);

inline uint8_t* heap_ptr(const Heap& heap, uint16_t offset) { return heap.base + offset; }

}  // namespace windows::detail
