// Sixteen bytes at a time, for the scans of the FormSet packing: a block of bytes compared as a
// whole, the answer a bit mask in which bit k stands for byte k of the block. SSE2 where the
// compiler has it, otherwise two 64-bit words (QP_PORTABLE_BLOCKS forces those, for the tests).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(QP_PORTABLE_BLOCKS)
#include <emmintrin.h>
#endif

namespace byte_blocks {

constexpr int block_size = 16;
constexpr uint32_t all_bytes = 0xFFFF;

#if defined(__SSE2__) && !defined(QP_PORTABLE_BLOCKS)

struct Block {
    __m128i v;
};

inline Block load(const uint8_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
inline void store(uint8_t* p, Block b) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), b.v); }
inline Block repeated(uint8_t value) { return {_mm_set1_epi8(static_cast<char>(value))}; }
// The bytes equal in a and b.
inline uint32_t equal(Block a, Block b) { return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a.v, b.v))); }
// The bytes of 128 or more.
inline uint32_t high(Block a) { return static_cast<uint32_t>(_mm_movemask_epi8(a.v)); }

#else

struct Block {
    uint64_t lo, hi;  // bytes 0-7 and 8-15, the first in the lowest byte
};

inline uint64_t load_word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}
inline void store_word(uint8_t* p, uint64_t w) {
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    std::memcpy(p, &w, sizeof w);
}
// The high bit of each byte of w, gathered into the lowest 8 bits (byte k to bit k).
inline uint32_t gather(uint64_t w) {
    return static_cast<uint32_t>((((w >> 7) & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56);
}
// The high bit of each byte of w that is 0, and of no other.
inline uint64_t zero_bytes(uint64_t w) {
    constexpr uint64_t low = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((w & low) + low) | w | low);
}

inline Block load(const uint8_t* p) { return {load_word(p), load_word(p + 8)}; }
inline void store(uint8_t* p, Block b) {
    store_word(p, b.lo);
    store_word(p + 8, b.hi);
}
inline Block repeated(uint8_t value) {
    const uint64_t w = value * 0x0101010101010101ULL;
    return {w, w};
}
inline uint32_t equal(Block a, Block b) {
    return gather(zero_bytes(a.lo ^ b.lo)) | gather(zero_bytes(a.hi ^ b.hi)) << 8;
}
inline uint32_t high(Block a) { return gather(a.lo) | gather(a.hi) << 8; }

#endif

inline uint32_t equal(Block a, uint8_t value) { return equal(a, repeated(value)); }
// The first byte a mask marks (mask not 0), and how many it marks.
inline int first(uint32_t mask) { return std::countr_zero(mask); }
inline int count(uint32_t mask) {
    mask = mask - ((mask >> 1) & 0x5555);
    mask = (mask & 0x3333) + ((mask >> 2) & 0x3333);
    mask = (mask + (mask >> 4)) & 0x0F0F;
    return static_cast<int>((mask + (mask >> 8)) & 0x1F);
}
// The first n bytes (0 to 16).
inline uint32_t first_bytes(int n) { return (uint32_t{1} << n) - 1; }

}  // namespace byte_blocks
