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
#include "platform/video.h"
#include "screen/keys.h"
#include "suite/menu/entry.h"
#include "tests/harness/host_files.h"

namespace pt = platform::testing;

// The screen as it stood when a key was about to be read.
struct Snapshot {
    std::vector<std::string> rows;          // 25 rows of 80 characters
    std::vector<std::vector<uint8_t>> attrs;
    std::string text(int row, int column, int n) const { return rows[row].substr(column, n); }
    uint8_t attr(int row, int column) const { return attrs[row][column]; }
    uint8_t ch(int row, int column) const { return static_cast<uint8_t>(rows[row][column]); }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        pt::on_key_read([this] {
            Snapshot s;
            for (int r = 0; r < platform::video_rows; ++r) {
                s.rows.push_back(pt::screen_row_text(r));
                std::vector<uint8_t> a;
                for (int c = 0; c < platform::video_columns; ++c) a.push_back(pt::screen_attr(r, c));
                s.attrs.push_back(a);
            }
            shots.push_back(s);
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
