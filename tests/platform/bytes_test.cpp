/*
 * Checks the 16-bit and 32-bit helpers against single bytes at odd or offset positions, so the
 * low-byte-first order is proved without relying on the host's own.
 */
#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace platform;

TEST(Bytes, WordsAreReadAndWrittenLowByteFirstWhateverTheValue) {
    for (int v : {0x0000, 0x0001, 0x00FF, 0x0100, 0x1234, 0x8000, 0xFFFF}) {
        const auto value = static_cast<uint16_t>(v);
        // The word goes in the middle, so the 0xAA on each side shows a write that strays.
        uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        write_le16(buffer + 1, value);
        EXPECT_EQ(buffer[1], value & 0xFF) << value;
        EXPECT_EQ(buffer[2], value >> 8) << value;
        EXPECT_EQ(buffer[0], 0xAA) << "nothing written before the word";
        EXPECT_EQ(buffer[3], 0xAA) << "nothing written after the word";
        EXPECT_EQ(read_le16(buffer + 1), value);

        std::vector<uint8_t> out{7};
        append_le16(out, value);
        EXPECT_EQ(out, (std::vector<uint8_t>{7, buffer[1], buffer[2]}));
    }
}

TEST(Bytes, DoubleWordsAreReadLowByteFirstWithTheTopBitKept) {
    // The second value would expose a sign extension.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(read_le32(bytes), 0x12345678u);
    EXPECT_EQ(read_le32(bytes + 4), 0xFFFFFFFFu);
}
