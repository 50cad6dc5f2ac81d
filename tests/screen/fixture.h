// Shared fixture of the screen library tests: a fresh platform test environment and screen_init.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/testing.h"
#include "screen/screen.h"
#include "tests/harness/host_files.h"

namespace pt = platform::testing;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { screen::screen_init(); }

    // A file in the root of a drive (C:, the current directory, unless told) on the host.
    void write_file(const std::string& name, const std::string& bytes, char drive = 'C') {
        harness::write_file(env.host_dir(drive) + "/" + name, bytes);
    }
    std::string read_file(const std::string& name, char drive = 'C') {
        return harness::read_file(env.host_dir(drive) + "/" + name);
    }

    static void push_key(int code) {
        if (code >= 256)
            pt::keys_push_scan(static_cast<uint8_t>(code - 256));
        else
            pt::keys_push(platform::Key{static_cast<uint8_t>(code), 0});
    }
    static void push_keys(std::initializer_list<int> codes) {
        for (int c : codes) push_key(c);
    }

    platform::testing::Environment env;
};
