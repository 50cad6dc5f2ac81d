// Replays every committed seed of the FormSet reader and restore stream fuzz targets (and every
// crash input kept as a seed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/suite/manager/fuzz/archive_fuzz_entry.h"

namespace {

int replay(const std::string& folder, std::string (*check)(const uint8_t*, std::size_t)) {
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QP_SOURCE_DIR) / folder)) {
        std::ifstream f(e.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(check(bytes.data(), bytes.size()), "") << e.path();
        ++seeds;
    }
    return seeds;
}

}  // namespace

TEST(ArchiveFuzzSeeds, EveryFormSetSeedPassesTheChecks) {
    EXPECT_GE(replay("tests/suite/manager/fuzz/formset/seeds", archive_fuzz::check_formset_reader), 4);
}

TEST(ArchiveFuzzSeeds, EveryRestoreSeedPassesTheChecks) {
    EXPECT_GE(replay("tests/suite/manager/fuzz/restore/seeds", archive_fuzz::check_restore_stream), 4);
}
