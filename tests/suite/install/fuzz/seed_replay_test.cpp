// Replays every committed driver fuzz seed (and every crash input kept as a seed) through the fuzz
// entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/host_files.h"
#include "tests/suite/install/fuzz/fuzz_entry.h"

TEST(DriverFuzzSeeds, EverySeedPassesTheChecks) {
    const std::filesystem::path dir = std::filesystem::path(QP_SOURCE_DIR) / "tests/suite/install/fuzz/seeds";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = harness::read_file(entry.path());
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        EXPECT_EQ(install_fuzz::fuzz_driver_file(bytes.data(), bytes.size()), "") << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 4);
}
