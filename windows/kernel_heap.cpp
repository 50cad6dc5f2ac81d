// Best-fit allocator over the window memory.
//
// Block at offset b, size s (even, at least min_block):
//   b      marker: used_marker or free_marker
//   b + 2  size s
//   b + 4  payload; in a free block the next and previous free block offsets
//   b+s-2  size s again, so that a freed block can find the block before it
// The heap starts at offset 2 so that offset 0 means "none".
#include "windows/detail/kernel_heap.h"

#include <cstring>

namespace windows::detail {
namespace {

constexpr uint16_t used_marker = 0xCDEF;
constexpr uint16_t free_marker = 0xFEDC;
constexpr unsigned first_block = 2;

uint16_t rd(const Heap& h, unsigned at) {
    uint16_t v;
    std::memcpy(&v, h.base + at, 2);
    return v;
}
void wr(Heap& h, unsigned at, unsigned v) {
    const auto x = static_cast<uint16_t>(v);
    std::memcpy(h.base + at, &x, 2);
}

void set_block(Heap& h, unsigned b, unsigned size, uint16_t marker) {
    wr(h, b, marker);
    wr(h, b + 2, size);
    wr(h, b + size - 2, size);
}
unsigned next_of(const Heap& h, unsigned b) { return rd(h, b + 4); }
unsigned prev_of(const Heap& h, unsigned b) { return rd(h, b + 6); }

void unlink(Heap& h, unsigned b) {
    const unsigned next = next_of(h, b), prev = prev_of(h, b);
    if (prev != 0) wr(h, prev + 4, next); else h.free_head = static_cast<uint16_t>(next);
    if (next != 0) wr(h, next + 6, prev);
}
void push(Heap& h, unsigned b) {
    wr(h, b + 4, h.free_head);
    wr(h, b + 6, 0);
    if (h.free_head != 0) wr(h, h.free_head + 6u, b);
    h.free_head = static_cast<uint16_t>(b);
}

}  // namespace

bool heap_init(Heap& heap, void* memory, std::size_t bytes) {
    heap = Heap{};
    if (memory == nullptr) return false;
    if (bytes > max_bytes) bytes = max_bytes;
    bytes &= ~std::size_t{1};
    if (bytes < first_block + min_block) return false;
    heap.base = static_cast<uint8_t*>(memory);
    heap.size = static_cast<unsigned>(bytes);
    set_block(heap, first_block, heap.size - first_block, free_marker);
    push(heap, first_block);
    return true;
}

uint16_t heap_alloc(Heap& heap, unsigned bytes) {
    if (heap.base == nullptr || bytes > heap.size) return 0;
    unsigned need = ((bytes + 1) & ~1u) + overhead;
    if (need < min_block) need = min_block;
    unsigned best = 0, best_size = 0;
    for (unsigned b = heap.free_head; b != 0; b = next_of(heap, b)) {
        const unsigned s = rd(heap, b + 2);
        if (s >= need && (best == 0 || s < best_size)) {
            best = b;
            best_size = s;
            if (s == need) break;
        }
    }
    if (best == 0) return 0;
    unsigned block = best, size = best_size;
    if (best_size - need >= min_block) {
        // Keep the front part free and hand out the end.
        set_block(heap, best, best_size - need, free_marker);
        block = best + best_size - need;
        size = need;
    } else {
        unlink(heap, best);
    }
    set_block(heap, block, size, used_marker);
    return static_cast<uint16_t>(block + 4);
}

bool heap_free(Heap& heap, uint16_t offset) {
    if (heap.base == nullptr || offset < first_block + 4 || (offset & 1u) != 0) return false;
    unsigned b = offset - 4u;
    if (b + min_block > heap.size || rd(heap, b) != used_marker) return false;
    unsigned size = rd(heap, b + 2);
    if (size < min_block || (size & 1u) != 0 || b + size > heap.size || rd(heap, b + size - 2) != size)
        return false;
    wr(heap, b, 0);  // a second free of the same offset is refused
    const unsigned after = b + size;
    if (after < heap.size && rd(heap, after) == free_marker) {
        unlink(heap, after);
        size += rd(heap, after + 2);
    }
    if (b > first_block) {
        const unsigned before_size = rd(heap, b - 2);
        const unsigned before = b - before_size;
        if (before_size >= min_block && before >= first_block && rd(heap, before) == free_marker &&
            rd(heap, before + 2) == before_size) {
            unlink(heap, before);
            b = before;
            size += before_size;
        }
    }
    set_block(heap, b, size, free_marker);
    push(heap, b);
    return true;
}

HeapStats heap_stats(const Heap& heap) {
    HeapStats st;
    if (heap.base == nullptr) return st;
    for (unsigned b = heap.free_head; b != 0; b = next_of(heap, b)) {
        const unsigned usable = rd(heap, b + 2) - overhead;
        st.total_free += usable;
        if (usable > st.largest) st.largest = usable;
        ++st.blocks;
    }
    return st;
}

}  // namespace windows::detail
