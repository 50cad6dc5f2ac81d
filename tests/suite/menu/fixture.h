// Fixture of the main menu tests: a fresh platform test environment (in-memory screen, scripted
// keyboard, fixed clock 1994-12-25 10:30, drive C: as the current directory), host file helpers and
// a recorder of the screen at each key read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/testing.h"
#include "tests/suite/scripted_keys.h"
#include "tests/suite/screen_snapshot.h"
#include "platform/video.h"
#include "screen/keys.h"
#include "suite/menu/entry.h"
#include "tests/harness/host_files.h"

namespace pt = platform::testing;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        pt::on_key_read([this] {
            shots.push_back(screen_snapshot());
            if (after_read) after_read(shots.size());
        });
    }
    void TearDown() override { pt::on_key_read(nullptr); }

    // The host path of a file in C:\ (the current directory); names are matched without regard to
    // case, as the programs see them, and a new name is taken as given.
    std::string host(const std::string& name) const {
        const std::string dir = env.host_dir('C');
        const auto found = harness::find_any_case(dir, name);
        return found ? found->string() : dir + "/" + name;
    }
    void write_file(const std::string& name, const std::string& bytes) const { harness::write_file(host(name), bytes); }
    bool file_exists(const std::string& name) const { return harness::file_exists(host(name)); }
    std::string read_file(const std::string& name) const { return harness::read_file(host(name)); }

    static void push_keys(std::initializer_list<int> codes) { push_key_codes(codes); }

    // Runs qpmain's entry with one argument (none for nullptr).
    static int run_qpmain(const char* argument) {
        const char* argv[] = {"qpmain", argument, nullptr};
        return menu::qpmain_run(argument == nullptr ? 1 : 2, argv);
    }

    platform::testing::Environment env;
    std::vector<Snapshot> shots;                      // one per key read
    std::function<void(std::size_t)> after_read;      // called with the number of reads so far
};
