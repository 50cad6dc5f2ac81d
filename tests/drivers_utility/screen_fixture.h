// The utility's windows and menus as drvdesk builds them, on the in-memory screen, over the
// fixture printer files, for running one screen of the utility with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drivers_utility/startup.h"
#include "drivers_utility/utility_state.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "tests/drivers_utility/printer_fixture.h"
#include "tests/harness/host_files.h"
#include "windows/keys.h"
#include "windows/menu.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace screen_test {

namespace pt = platform::testing;
namespace sc = platform::scan;

class UtilityScreen : public ::testing::Test {
protected:
    void SetUp() override {
        drivers_utility::utility = drivers_utility::UtilityState{};
        platform::video_set_mode(3);
        windows::colour_video_mode = 3;
        windows::keys_reset();
        ASSERT_EQ(win_startup(), 0);
        drivers_utility::windows_build();
        fixture::write(dir(), before_);
    }
    void TearDown() override {
        if (win_kernel_ready()) win_shutdown();
    }

    std::filesystem::path dir() const { return env_.host_dir('C'); }
    // Files of drive C: by DOS name in any letter case (new files get upper-case names).
    bool exists(const std::string& name) const { return harness::find_any_case(dir(), name).has_value(); }
    std::vector<uint8_t> read(const std::string& name) const {
        auto path = harness::find_any_case(dir(), name);
        const std::string bytes = path ? harness::read_file(*path) : std::string();
        return {bytes.begin(), bytes.end()};
    }
    std::vector<uint8_t> table() const { return read("quillpad.tbl"); }
    std::vector<uint8_t> controls() const { return read("quillpad.cfg"); }

    // Keys: text as typed, scan codes of extended keys.
    static void type(const std::string& text) { pt::keys_push_text(text); }
    static void press(uint8_t scan) { pt::keys_push_scan(scan); }

    // Text and attribute of the main window's interior (row, column), read off the screen.
    static std::string main_text(int row, int column, int n) {
        return pt::screen_text(row + 2, column + 1, n);
    }
    static uint8_t main_attr(int row, int column) { return pt::screen_attr(row + 2, column + 1); }
    static std::string status_text() { return pt::screen_row_text(24); }

    // Calls look when the screen reads its nth key (1-based), before it takes it.
    void look_at_key(std::size_t nth, std::function<void()> look) {
        reads_ = 0;
        pt::on_key_read([this, nth, look] {
            if (++reads_ == nth) look();
        });
    }

    // The tones of the divisor sounded since the test began.
    static int tones(unsigned divisor, unsigned count) {
        int n = 0;
        for (auto t : pt::sounds())
            if (t == std::make_pair(divisor, count)) ++n;
        return n;
    }

    pt::Environment env_;
    const fixture::PrinterFiles before_ = fixture::printer_files();
    std::size_t reads_ = 0;
};

}  // namespace screen_test
