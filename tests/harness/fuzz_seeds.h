// Replays a fuzz target's committed seeds (and the crash inputs kept as seeds) in every test run.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace harness {

// Feeds every file of the directory to the check, which gives "" or what went wrong; the number of
// files.
inline int replay_fuzz_seeds(const std::filesystem::path& dir, std::string (*check)(const uint8_t*, std::size_t)) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(check(bytes.data(), bytes.size()), "") << entry.path();
        ++seeds;
    }
    return seeds;
}

}  // namespace harness
