// Replays every committed key decoder fuzz seed (and every crash input kept as a seed).
#include <gtest/gtest.h>

#include "tests/harness/fuzz_seeds.h"
#include "tests/platform/fuzz/key_fuzz_entry.h"

TEST(KeyDecoderFuzzSeeds, EverySeedPassesTheChecks) {
    const auto dir = std::filesystem::path(QP_SOURCE_DIR) / "tests/platform/fuzz/seeds";
    EXPECT_GE(harness::replay_fuzz_seeds(dir, key_fuzz::check_key_decoder), 4);
}
