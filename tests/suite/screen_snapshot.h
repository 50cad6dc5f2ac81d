// The in-memory screen of the platform test environment as it stands, for tests that record it at
// each key read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/video.h"

struct Snapshot {
    std::vector<std::string> rows;          // 25 rows of 80 characters
    std::vector<std::vector<uint8_t>> attrs;
    std::string text(int row, int column, int n) const { return rows[row].substr(column, n); }
    uint8_t attr(int row, int column) const { return attrs[row][column]; }
    uint8_t ch(int row, int column) const { return static_cast<uint8_t>(rows[row][column]); }
};

inline Snapshot screen_snapshot() {
    Snapshot s;
    for (int r = 0; r < platform::video_rows; ++r) {
        s.rows.push_back(platform::testing::screen_row_text(r));
        std::vector<uint8_t> a;
        for (int c = 0; c < platform::video_columns; ++c) a.push_back(platform::testing::screen_attr(r, c));
        s.attrs.push_back(a);
    }
    return s;
}
