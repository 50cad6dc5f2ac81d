// Fixture of the designer tests: a fresh platform test environment (in-memory screen, scripted
// keyboard, fixed clock 1994-12-25 10:30, drive C: as the current directory, the suite directory)
// with the forms directory C:\FORMS\, host file helpers, record bytes written out field by field,
// and a recorder of the screen at each key read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "designer/designer.h"
#include "platform/testing.h"
#include "tests/designer/keys.h"
#include "tests/harness/host_files.h"
#include "tests/suite/screen_snapshot.h"
#include "tests/suite/scripted_keys.h"

namespace pt = platform::testing;

// Little-endian 16-bit word.
inline std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// The record a new form gets, byte by byte: the name blank-padded to 8 and its NUL, the line count,
// width, page size, CPI, LPI and option bits, the tab stops 9 to 69 and 18 unused, both dates, ten
// blank categories and the empty field table.
inline std::string new_record(const std::string& name8, int lines, int width, int page, int cpi, int lpi,
                              const std::string& created, const std::string& changed) {
    std::string r = name8 + '\0';
    r += le16(lines) + le16(width) + le16(page) + le16(cpi) + le16(lpi) + le16(0);
    for (int i = 0; i < 25; ++i) r += le16(i < 7 ? 9 + 10 * i : -1);
    r += created + '\0' + changed + '\0';
    for (int i = 0; i < 10; ++i) r += std::string(10, ' ') + '\0';
    for (int i = 0; i < 100; ++i) r += std::string("\xFF\xFF\xFF\xFF\0\0", 6);
    return r;
}

class DesignerTest : public ::testing::Test {
protected:
    DesignerTest() {
        std::filesystem::create_directory(host("FORMS"));
        for (const char* name : {"qp.kst", "qp.ndx"})
            std::filesystem::copy_file(std::string(QP_SUITE_DIR) + "/" + name, host(name));
        pt::on_key_read([this] { shots.push_back(screen_snapshot()); });
    }
    ~DesignerTest() override { pt::on_key_read(nullptr); }

    std::string host(const std::string& name) const { return env.host_dir('C') + "/" + name; }
    std::string form_host(const std::string& name) const { return host("FORMS/" + name); }
    void write(const std::string& name, const std::string& bytes) const { harness::write_file(form_host(name), bytes); }
    std::string read(const std::string& name) const { return harness::read_file(form_host(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(form_host(name)); }

    static void push(const std::vector<int>& codes) {
        for (int code : codes) push_key_codes({code});
    }
    // Runs the designer with the command line's words after the program name.
    static int run(const std::vector<std::string>& words) {
        std::vector<const char*> argv{"qp"};
        for (const auto& w : words) argv.push_back(w.c_str());
        argv.push_back(nullptr);
        return designer::designer_run(designer::options_parse(static_cast<int>(argv.size()) - 1, argv.data()));
    }
    // True when some screen read a key with the text on row 24.
    bool shown(const std::string& text) const {
        for (const Snapshot& s : shots)
            if (s.rows[24].find(text) != std::string::npos) return true;
        return false;
    }

    pt::Environment env;
    std::vector<Snapshot> shots;  // one per key read
};
