// Fixture of the setup and installation screen tests: a fresh platform test environment, the
// screen library set up, the screen recorded at every key read, files of drive C: on the host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "suite/setup/postscript_screen.h"
#include "tests/printer_files/fixtures.h"

namespace setup_test {

namespace pt = platform::testing;

// The screen as it stood when a key was about to be read.
struct Shot {
    std::vector<std::string> rows;
    std::vector<std::vector<uint8_t>> attrs;
    std::string text(int row, int column, int n) const { return rows[row].substr(column, n); }
    uint8_t attr(int row, int column) const { return attrs[row][column]; }
    std::string dump() const {
        std::string out;
        for (const std::string& r : rows) out += r + "\n";
        return out;
    }
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup::setup_memory() = setup::SetupMemory{};
        screen_init();
        pt::on_key_read([this] {
            Shot s;
            for (int r = 0; r < platform::video_rows; ++r) {
                s.rows.push_back(pt::screen_row_text(r));
                std::vector<uint8_t> a;
                for (int c = 0; c < platform::video_columns; ++c) a.push_back(pt::screen_attr(r, c));
                s.attrs.push_back(a);
            }
            shots.push_back(s);
        });
    }
    void TearDown() override { pt::on_key_read(nullptr); }

    static void push_keys(std::initializer_list<int> codes) {
        for (int code : codes) {
            if (code >= 256)
                pt::keys_push_scan(static_cast<uint8_t>(code - 256));
            else
                pt::keys_push(platform::Key{static_cast<uint8_t>(code), 0});
        }
    }
    const Shot& last() const { return shots.back(); }

    platform::testing::Environment env;
    std::vector<Shot> shots;  // one per key read
};

inline std::string str(const pf_test::Bytes& b) { return {b.begin(), b.end()}; }
inline pf_test::Bytes bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace setup_test
