// A small installation on the test drive: printers 1..n in quillpad.tbl, their sections in
// quillpad.cfg in slot order behind a directory of 61 words.
#pragma once

#include <gtest/gtest.h>

#include "platform/dos_file.h"
#include "platform/testing.h"
#include "printer_files/table_backup.h"
#include "tests/printer_files/fixtures.h"

namespace pf_test {

struct Installation {
    Bytes tbl, cfg;
    std::vector<Bytes> records, sections;  // index = printer - 1 = slot - 1
};

inline Installation make_installation(int printers) {
    Installation in;
    CfgBuilder cfg(static_cast<uint16_t>(printers), 61);
    for (int p = 1; p <= printers; ++p) {
        in.records.push_back(installer_record("Printer " + std::to_string(p), static_cast<uint8_t>(p)));
        in.sections.push_back(sample_section(p));
        cfg.section(p, in.sections.back());
        in.tbl.insert(in.tbl.end(), in.records.back().begin(), in.records.back().end());
    }
    in.cfg = cfg.bytes();
    return in;
}

// Each test gets fresh drives; the backup is already done unless a test asks for it.
class PrinterFilesTest : public ::testing::Test {
protected:
    void SetUp() override { backup.pending = false; }
    void install(const Installation& in) { put_pair(in.tbl, in.cfg); }
    void expect_files(const Bytes& tbl, const Bytes& cfg) {
        EXPECT_EQ(get_file("quillpad.tbl"), tbl) << "quillpad.tbl";
        EXPECT_EQ(get_file("quillpad.cfg"), cfg) << "quillpad.cfg\n" << hex(get_file("quillpad.cfg"));
    }
    void expect_no_scratch() {
        for (const std::string& name : dir_listing()) EXPECT_TRUE(is_scratch_name(name) == false) << name;
    }

    platform::testing::Environment env;
    printer_files::FirstSaveBackup backup;
};

}  // namespace pf_test
