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
#include "screen/keys.h"
#include "screen/screen.h"
#include "suite/setup/postscript_screen.h"
#include "tests/suite/scripted_keys.h"
#include "tests/suite/screen_snapshot.h"
#include "tests/printer_files/fixtures.h"

namespace setup_test {

namespace pt = platform::testing;

// The screen as it stood when a key was about to be read.
using Shot = ::Snapshot;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup::setup_memory() = setup::SetupMemory{};
        screen::screen_init();
        pt::on_key_read([this] { shots.push_back(screen_snapshot()); });
    }
    void TearDown() override { pt::on_key_read(nullptr); }

    static void push_keys(std::initializer_list<int> codes) { push_key_codes(codes); }
    const Shot& last() const { return shots.back(); }

    platform::testing::Environment env;
    std::vector<Shot> shots;  // one per key read
};

inline std::string str(const pf_test::Bytes& b) { return {b.begin(), b.end()}; }
inline pf_test::Bytes bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace setup_test
