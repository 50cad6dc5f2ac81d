// The escape codes editor over printer files with codes of every token form: what it shows, what
// a save writes, and the refusals.
#include <gtest/gtest.h>

#include "drivers_utility/escape_codes_screen.h"
#include "drivers_utility/redefine_screen.h"
#include "printer_files/controls_file.h"
#include "printer_files/printer_record.h"
#include "tests/drivers_utility/screen_fixture.h"
#include "tests/drivers_utility/section_fixture.h"

namespace {

namespace du = drivers_utility;
namespace pf = printer_files;
using namespace screen_test;

class EscapeCodesScreen : public fixture::SectionScreen {
protected:
    static std::vector<uint8_t> section_bytes(int p) {
        pf::ControlsView v;
        EXPECT_GT(pf::controls_open(p, true, v), 0);
        return pf::controls_section_bytes(v.section);
    }
};

// A blank typed over a blank marks the codes as typed without changing the text.
void save_without_change() {
    pt::keys_push_scan(sc::end);
    pt::keys_push_text(" \x1by");
}

TEST_F(EscapeCodesScreen, SavingWithoutAChangeWritesTheSameCodesBack) {
    for (int p = 1; p <= fixture::printer_count; ++p) {
        fixture::write(dir(), files_);
        pick(p);
        save_without_change();
        du::escape_codes_screen();
        EXPECT_EQ(section_bytes(p), pf::controls_section_bytes(sections_[static_cast<std::size_t>(p - 1)]))
            << "printer " << p;
        // The section moves to the end of the file; the last one, already in saved form, stays
        // byte for byte.
        std::vector<uint8_t> expected = files_.controls;
        ASSERT_EQ(pf::controls_bytes_save(expected, p, pf::controls_section_bytes(sections_[static_cast<std::size_t>(p - 1)])), 0);
        EXPECT_EQ(controls(), expected) << "printer " << p;
        if (p == fixture::printer_count) {
            EXPECT_EQ(controls(), files_.controls);
        }
    }
    EXPECT_EQ(table(), files_.table);
}

// The printer files the suite ships: every printer's codes come back from a save without a change,
// and a second save leaves the file as the first one wrote it.
TEST_F(EscapeCodesScreen, TheShippedPrintersSaveTheirCodesBackUnchanged) {
    const auto shipped_table = harness::find_any_case(QP_SUITE_DIR, "quillpad.tbl");
    const auto shipped_controls = harness::find_any_case(QP_SUITE_DIR, "quillpad.cfg");
    ASSERT_TRUE(shipped_table && shipped_controls) << "no printer files in " << QP_SUITE_DIR;
    const std::string table_bytes = harness::read_file(*shipped_table);
    const std::string controls_bytes = harness::read_file(*shipped_controls);
    fixture::PrinterFiles shipped;
    shipped.table.assign(table_bytes.begin(), table_bytes.end());
    shipped.controls.assign(controls_bytes.begin(), controls_bytes.end());
    const int printers = static_cast<int>(shipped.table.size() / pf::record_size);
    ASSERT_GT(printers, 0);
    for (int p = 1; p <= printers; ++p) {
        fixture::write(dir(), shipped);
        pf::ControlsView before;
        const int slot = pf::controls_open(p, true, before);
        ASSERT_GT(slot, 0) << "printer " << p;
        const std::vector<uint8_t> loaded = pf::controls_section_bytes(before.section);

        pick(p);
        save_without_change();
        du::escape_codes_screen();
        EXPECT_EQ(section_bytes(p), loaded) << "printer " << p;
        std::vector<uint8_t> expected = shipped.controls;
        ASSERT_EQ(pf::controls_bytes_save(expected, slot, loaded), 0);
        EXPECT_EQ(controls(), expected) << "printer " << p;

        const std::vector<uint8_t> saved = controls();
        pick(p);
        save_without_change();
        du::escape_codes_screen();
        EXPECT_EQ(controls(), saved) << "printer " << p;
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(EscapeCodesScreen, ShowsTheCodesInTheWindowAtRow5Column8) {
    std::vector<std::string> rows;
    std::string help, title;
    look_at_key(2, [&] {
        for (int r = 0; r < 4; ++r) rows.push_back(pt::screen_text(5 + r, 8, 60));
        help = status_text();
        title = pt::screen_text(4, 8, 21);
    });
    pick(1);
    type("\x1b");
    du::escape_codes_screen();
    const auto pad = [](std::string s) { s.resize(60, ' '); return s; };
    EXPECT_EQ(rows, (std::vector<std::string>{pad("Initialize     |  27 'E' "), pad("Reset          |  27 ' ' 0 "),
                                              pad("Boldface  On   |"), pad("Boldface  Off  |")}));
    EXPECT_EQ(title, " Change Escape Codes ");
    EXPECT_EQ(help, " To Move:Use Cursor Keys     Type:Edit     [Alt][P]:Print Codes      [Esc]:Exit ");
    EXPECT_EQ(controls(), files_.controls);
}

TEST_F(EscapeCodesScreen, AnEditedCodeIsSavedAndEscAtTheQuestionKeepsTheEdits) {
    pick(3);
    press(sc::down);  // Reset, empty on printer 3
    type("27 'X' \"ab c\" 300");
    type("\x1b\x1b");   // the question: Esc goes back to the editor
    type("\x1b" "y");   // nothing more typed: the earlier edits are still asked for
    du::escape_codes_screen();
    pf::ControlsView v;
    ASSERT_EQ(pf::controls_open(3, true, v), 3);
    const pf::EscapeCode& reset = v.section.codes[1];
    EXPECT_EQ(std::vector<uint8_t>(reset.code.begin(), reset.code.begin() + reset.length),
              (std::vector<uint8_t>{27, 'X', 'a', 'b', ' ', 'c', 44}));
    EXPECT_TRUE(exists("cfg.bak"));
}

// Printer 3's section, the last of the file, written out in full after one code is typed.
TEST_F(EscapeCodesScreen, ASavedCodeWritesTheSectionByteForByte) {
    pick(3);
    press(sc::down);  // Reset
    type("27 'X' 7\x1by");
    du::escape_codes_screen();
    const std::size_t at = fixture::printer3_section_offset(files_.controls);
    std::vector<uint8_t> expected(files_.controls.begin(), files_.controls.begin() + static_cast<std::ptrdiff_t>(at));
    expected.insert(expected.end(), fixture::printer3_head_bytes.begin(), fixture::printer3_head_bytes.end());
    const std::vector<uint8_t> entries = {1,   3,   27,  'X', 7,   5,   2,   ' ', ' ', 6,   2,  '\'', '\'', 7,
                                          1,   '"', 56,  7,   ' ', ' ', 'a', ' ', 'b', ' ', ' ', 0xFE};
    expected.insert(expected.end(), entries.begin(), entries.end());
    EXPECT_EQ(controls(), expected);
}

TEST_F(EscapeCodesScreen, AnswerNWritesNothing) {
    pick(1);
    type("zz\x1bn");
    du::escape_codes_screen();
    EXPECT_EQ(controls(), files_.controls);
    EXPECT_FALSE(exists("cfg.bak"));
}

TEST_F(EscapeCodesScreen, AltPListsEveryRowOfTheWindow) {
    pick(1);
    press(25);
    press(sc::f2);
    // Esc only once the listing is done: a key waiting would stop it.
    look_at_key(4, [] { type("\x1b"); });
    du::escape_codes_screen();
    const std::vector<uint8_t> file = read("print.fil");
    const std::string listing(file.begin(), file.end());
    EXPECT_EQ(listing.rfind(std::string(23, ' ') + "Escape Codes - Fixture Laser\r \r ", 0), 0u) << listing;
    EXPECT_NE(listing.find("Initialize     |  27 'E'\r "), std::string::npos);
    EXPECT_NE(listing.find("Future/Comment |  \"it's \" '\"' \"quoted\" '\"' \" 'here'\"\r "), std::string::npos) << listing;
    std::size_t lines = 0;
    for (std::size_t at = listing.find("\r "); at != std::string::npos; at = listing.find("\r ", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u + 61u);
}

// A code whose text would not fit the 232 columns is not loaded: no save could keep it whole.
TEST_F(EscapeCodesScreen, ACodeTooLongForTheWindowRefusesTheLoad) {
    std::vector<pf::ControlsSection> sections = sections_;
    sections[0].codes[40].code.fill(200);
    sections[0].codes[40].length = 151;
    const fixture::PrinterFiles files = fixture::printer_files_with(sections);
    fixture::write(dir(), files);
    std::vector<std::string> messages;
    look_at_key(2, [&] { messages.push_back(status_text()); });
    pick(1);
    type(" ");
    du::escape_codes_screen();
    look_at_key(2, [&] { messages.push_back(status_text()); });
    pick(1);
    type(" ");
    du::redefine_screen();
    ASSERT_EQ(messages.size(), 2u);
    for (const std::string& m : messages)
        EXPECT_EQ(m.substr(0, 43), " Code \"Gfx Headr DRAFT\" is too long to edit") << m;
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_EQ(controls(), files.controls);
}

TEST_F(EscapeCodesScreen, AMissingControlsFileIsTold) {
    std::filesystem::remove(*harness::find_any_case(dir(), "quillpad.cfg"));
    std::string message;
    look_at_key(2, [&] { message = status_text(); });
    pick(1);
    type(" ");
    du::escape_codes_screen();
    EXPECT_EQ(message.substr(0, 31), "Cannot open  Quillpad.cfg  file");
}

}  // namespace
