// A running window system for the prompt, menu and slot tests: the in-memory screen and scripted
// keyboard, the kernel in its window memory, and the two status lines (the bottom one at row 24).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "windows/keys.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace pt = platform::testing;

class UtilityWindows : public ::testing::Test {
protected:
    void SetUp() override { start(3); }
    void TearDown() override {
        if (win_kernel_ready()) win_shutdown();
    }

    void start(int mode) {
        if (win_kernel_ready()) win_shutdown();
        platform::video_set_mode(mode);
        windows::colour_video_mode = mode;
        windows::keys_reset();
        windows::sounds_off = false;
        windows::menu_help_hook = nullptr;
        windows::input_buffer_clear();
        ASSERT_EQ(win_startup(), 0);
        windows::status_windows_create();
        windows::form_window_place(windows::status_slot, 24, 0, 1, 80);
        win_update_on();
    }

    static std::string status_text() { return pt::screen_row_text(24); }
    static std::string answer() { return windows::input_buffer; }
    static int count_sounds(unsigned divisor, unsigned duration) {
        int n = 0;
        for (auto [d, c] : pt::sounds())
            if (d == divisor && c == duration) ++n;
        return n;
    }
    static void push_scan(uint8_t scan) { pt::keys_push_scan(scan); }
    static void push_ascii(char c) { pt::keys_push_text(std::string(1, c)); }

    pt::Environment env_;
};
