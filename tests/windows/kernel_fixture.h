// Shared fixture of the window kernel tests: a started kernel on the in-memory screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"
#include "platform/video.h"
#include "windows/win_kernel.h"

namespace kernel_test {

// Puts a freshly started kernel under each test and gives it two views of the outcome. text, attr
// and video_copy read the display, while buffer_row and cursor ask the kernel about a window, so a
// test can tell a wrong buffer from wrong drawing. The kernel must be started before shown_window
// or the queries run.
constexpr unsigned window_memory = 64992;

class KernelTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on a kernel
    // that did not start.
    void SetUp() override { ASSERT_NE(win_kernel_init(window_memory), nullptr); }
    void TearDown() override { win_kernel_release(); }

    // A window of rows x columns shown with its interior at (row, column).
    int shown_window(int rows, int columns, int row, int column, int frame = win_frame_none) {
        int w = 0;
        EXPECT_EQ(win_create(w, rows, columns), win_done);
        if (frame != win_frame_none) {
            EXPECT_EQ(win_frame(w, frame), win_done);
        }
        EXPECT_EQ(win_place(w, row, column, 0, 0), win_done);
        // A window larger than the screen is shown with win_adjusted, which counts as success
        // here.
        EXPECT_LE(win_show(w), win_adjusted);
        return w;
    }

    static std::string text(int row, int column, int n) {
        return platform::testing::screen_text(row, column, n);
    }
    static uint8_t attr(int row, int column) { return platform::testing::screen_attr(row, column); }
    static std::string video_copy() {
        // The length is explicit because the copy may hold zero bytes.
        return std::string(reinterpret_cast<const char*>(platform::video_memory()), platform::video_bytes);
    }
    static std::string buffer_row(int w, int row) {
        int rows, columns, cr, cc, options;
        win_get_state(w, rows, columns, cr, cc, options);
        std::string out(static_cast<std::size_t>(columns), '\0');
        EXPECT_EQ(win_read_row(w, row, out.data()), win_done);
        return out;
    }
    static std::pair<int, int> cursor(int w) {
        int rows, columns, cr, cc, options;
        win_get_state(w, rows, columns, cr, cc, options);
        return {cr, cc};
    }

    // As a member it exists before SetUp and outlives TearDown, so the kernel starts and stops
    // within its lifetime.
    platform::testing::Environment env;
};

}  // namespace kernel_test
