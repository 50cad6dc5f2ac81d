// F6 Copy a Printer on five printers: the new record and section, the name prompt, copies in a
// row.
#include <gtest/gtest.h>

#include <filesystem>

#include "drivers_utility/copy_printer.h"
#include "drivers_utility/printer_select.h"
#include "drivers_utility/utility_state.h"
#include "platform/bytes.h"
#include "platform/keyboard.h"
#include "tests/drivers_utility/printer_screen.h"

namespace {

namespace du = drivers_utility;
namespace pt = platform::testing;
namespace sc = platform::scan;
using five_printers::Bytes;

using CopyPrinter = five_printers::Screen;

// The controls file after copying printer `model` of the five: one more slot word (every offset
// moved up by 2) naming the model's section appended at the old length + 2.
Bytes controls_with_copy_of(int model) {
    const Bytes old = five_printers::controls();
    Bytes out;
    platform::append_le16(out, 6);
    for (int p = 1; p <= 5; ++p) platform::append_le16(out, static_cast<uint16_t>(pf_test::word_at(old, 2 * p) + 2));
    platform::append_le16(out, static_cast<uint16_t>(old.size() + 2));
    out.insert(out.end(), old.begin() + 12, old.end());
    const Bytes s = five_printers::section(model);
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

TEST_F(CopyPrinter, Printer3BecomesPrinter6UnderTheNewNameAndTheListShowsIt) {
    press(sc::down);
    press(sc::down);
    type("\r");
    type("Copy Of Three\r");
    type("\x1b");  // the list again, with six printers
    EXPECT_EQ(du::copy_printer(), 0);

    Bytes expected = five_printers::table();
    Bytes copy = five_printers::record(3);
    std::fill(copy.begin(), copy.begin() + 29, uint8_t{' '});
    const std::string name = "Copy Of Three";
    std::copy(name.begin(), name.end(), copy.begin());
    copy[30] = 6;
    expected.insert(expected.end(), copy.begin(), copy.end());
    EXPECT_EQ(file("quillpad.tbl"), expected);
    EXPECT_EQ(file("quillpad.cfg"), controls_with_copy_of(3));
    EXPECT_EQ(file("tbl.bak"), five_printers::table());
    EXPECT_EQ(du::utility.current_printer, 2);

    EXPECT_TRUE(status_showed(" Type Name of NEW printer : "));
    // The last read is the list's second run: printer 6 at its end (its name padded to 29).
    EXPECT_EQ(list_row_at(statuses_.size(), 6), " 6. Copy Of Three                ");
}

TEST_F(CopyPrinter, CopiesInARowAndTheThirtiethCharacterBeeps) {
    type("\r");
    type("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\r");  // 30 characters
    press(sc::end);                             // printer 6, the copy
    type("\r");
    type("Again\r\x1b");
    EXPECT_EQ(du::copy_printer(), 0);
    const Bytes tbl = file("quillpad.tbl");
    ASSERT_EQ(tbl.size(), 7 * 129u);
    EXPECT_EQ(std::string(tbl.begin() + 5 * 129, tbl.begin() + 5 * 129 + 30),
              std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabc") + '\0');
    EXPECT_EQ(tbl[5 * 129 + 30], 6);
    EXPECT_EQ(std::string(tbl.begin() + 6 * 129, tbl.begin() + 6 * 129 + 6), "Again ");
    EXPECT_EQ(tbl[6 * 129 + 30], 7);
    EXPECT_EQ(tones(7000, 5000), 1);
    // Printer 7's section is the copy of printer 6's, itself printer 1's.
    const Bytes cfg = file("quillpad.cfg");
    const Bytes s1 = five_printers::section(1);
    EXPECT_EQ(pf_test::word_at(cfg, 0), 7);
    EXPECT_EQ(pf_test::slice(cfg, pf_test::word_at(cfg, 14), s1.size()), s1);
    EXPECT_EQ(pf_test::slice(cfg, pf_test::word_at(cfg, 12), s1.size()), s1);
}

// n printers, each with a bare section of its own slot.
void put_printers(int n) {
    Bytes tbl;
    pf_test::CfgBuilder cfg(static_cast<uint16_t>(n), n);
    for (int p = 1; p <= n; ++p) {
        const Bytes r = pf_test::installer_record("Printer " + std::to_string(p), static_cast<uint8_t>(p));
        tbl.insert(tbl.end(), r.begin(), r.end());
        cfg.section(p, pf_test::bare_section(p));
    }
    pf_test::put_pair(tbl, cfg.bytes());
}

TEST_F(CopyPrinter, TheHundredthPrinterIsTheLastTheListAndACopyReach) {
    put_printers(99);
    press(sc::end);
    type("\r");
    type("Hundredth\r");
    type(" ");  // the list is full now: the message instead of the list
    EXPECT_EQ(du::copy_printer(), 1);
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_TRUE(status_showed(du::printer_list_full_text));
    const Bytes tbl = file("quillpad.tbl");
    ASSERT_EQ(tbl.size(), 100 * 129u);
    EXPECT_EQ(std::string(tbl.begin() + 99 * 129, tbl.begin() + 99 * 129 + 10), "Hundredth ");
    EXPECT_EQ(tbl[99 * 129 + 30], 100);

    // The 100th printer is listed and can be chosen.
    press(sc::end);
    type("\r");
    printer_files::PrinterRecord record;
    EXPECT_EQ(du::printer_select(record), 100);
    EXPECT_EQ(std::string(record.name.begin(), record.name.begin() + 9), "Hundredth");

    // At 100 a copy is refused before the list.
    statuses_.clear();
    type(" ");
    EXPECT_EQ(du::copy_printer(), 1);
    EXPECT_TRUE(status_showed(du::printer_list_full_text));
    EXPECT_EQ(file("quillpad.tbl"), tbl);
    EXPECT_EQ(pt::keys_left(), 0u);
}

TEST_F(CopyPrinter, EscAtTheNameOrAMissingFileChangesNothing) {
    type("\r\x1b");
    EXPECT_EQ(du::copy_printer(), 1);
    EXPECT_EQ(file("quillpad.tbl"), five_printers::table());
    EXPECT_EQ(file("quillpad.cfg"), five_printers::controls());
    EXPECT_FALSE(has("tbl.bak"));

    std::filesystem::remove(pf_test::host_path("quillpad.cfg"));
    type("\r ");
    EXPECT_EQ(du::copy_printer(), 1);
    EXPECT_TRUE(status_showed("Cannot open  Quillpad.cfg  file"));
    EXPECT_EQ(file("quillpad.tbl"), five_printers::table());
    EXPECT_EQ(pt::keys_left(), 0u);
}

}  // namespace
