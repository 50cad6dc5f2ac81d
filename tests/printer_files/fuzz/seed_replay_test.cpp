// Replays every committed fuzz seed (and every crash input kept as a seed) through the fuzz entry.
#include <gtest/gtest.h>

#include "tests/harness/fuzz_seeds.h"
#include "tests/printer_files/fuzz/fuzz_entry.h"

TEST(FuzzSeeds, EverySeedPassesTheChecks) {
    const auto dir = std::filesystem::path(QP_SOURCE_DIR) / "tests/printer_files/fuzz/seeds";
    EXPECT_GE(harness::replay_fuzz_seeds(dir, pf_fuzz::fuzz_controls_file), 4);
}
