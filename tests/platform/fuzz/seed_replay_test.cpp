// Replays every committed key decoder fuzz seed (and every crash input kept as a seed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/platform/fuzz/key_fuzz_entry.h"

TEST(KeyDecoderFuzzSeeds, EverySeedPassesTheChecks) {
    const std::filesystem::path dir = std::filesystem::path(QP_SOURCE_DIR) / "tests/platform/fuzz/seeds";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(key_fuzz::check_key_decoder(bytes.data(), bytes.size()), "") << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 4);
}
