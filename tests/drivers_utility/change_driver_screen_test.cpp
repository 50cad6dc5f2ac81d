// The Change Printer Driver Screen over the fixture printer files, and its serial fields.
#include <gtest/gtest.h>

#include <array>

#include "drivers_utility/change_driver_screen.h"
#include "drivers_utility/serial_settings.h"
#include "platform/bytes.h"
#include "tests/drivers_utility/screen_fixture.h"

namespace {

namespace du = drivers_utility;
using namespace screen_test;

// The result is n + 2 bytes long, so a fill of 36 makes the 38 columns of the left panel and a
// fill of 35 the 37 of the right one. The bytes are box characters of the DOS character set.
std::string line(char first, char fill, std::size_t n, char last) {
    return first + std::string(n, fill) + last;
}

// Adds nothing to the base fixture; it gives these tests their own suite name. before_ holds both
// printer files as they were before the screen ran.
class ChangeDriverScreen : public UtilityScreen {};

TEST_F(ChangeDriverScreen, DrawsBothPanelsWithThePrintersControls) {
    const std::string left_rule = line('\xC7', '\xC4', 36, '\xB6');
    const std::string right_single = line('\xC7', '\xC4', 35, '\xB6');
    // Column 39 belongs to neither panel and is checked through joint. In row 7 the value -31073
    // takes six cells, so its last digit stands where shorter values such as 103 leave the closing
    // bracket.
    struct Row {
        int row;
        std::string left;   // columns 1-38
        std::string right;  // columns 40-76
    } rows[] = {
        {2, line('\xDA', '\xC4', 36, '\xBF'), line('\xC9', '\xCD', 35, '\xBB')},
        {3, "\xB3    Change Printer Driver Screen    \xC3", "\xC7      Quillpad Print Methods       \xBA"},
        {4, line('\xC0', '\xC4', 36, '\xD9'), "\xBA PORTRAIT  DRAFT [ 12] FINAL [ 13] \xBA"},
        {5, line('\xC9', '\xCD', 36, '\xBB'), "\xBA LANDSCAPE DRAFT [ 18] FINAL [ 19] \xBA"},
        {6, "\xBA    Maximum Page Size Available     \xBA", line('\xCC', '\xCD', 35, '\xB9')},
        {7, "\xBA   WIDTH [ 106  ]   HEIGHT [ 107  ] \xBA", "\xBA Graphics    DRAFT HORIZ  [ -31073 \xBA"},
        {8, left_rule, "\xBA Resolution        VERT   [ 103  ] \xBA"},
        {9, "\xBA  Exact CONDENSED CPI   [ 24. 1024] \xBA", "\xBA Dots Per    FINAL HORIZ  [ 104  ] \xBA"},
        {10, left_rule, "\xBA Inch              VERT   [ 105  ] \xBA"},
        {11, "\xBA  Error TIMEOUT Delay      [ 101 ]  \xBA", right_single},
        {12, left_rule, "\xBA Portrait    TEXT  HORIZ  [ 114  ] \xBA"},
        {13, "\xBA     Serial Port Configuration      \xBA", "\xBA Offset            VERT   [ -5   ] \xBA"},
        {14, "\xBA  BAUD   [ 9600 ]  STOP Bits [ 1 ]  \xBA", "\xBA             GRAPH HORIZ  [ 116  ] \xBA"},
        {15, "\xBA  PARITY [ NONE ]  DATA Bits [ 8 ]  \xBA", "\xBA                   VERT   [ 115  ] \xBA"},
        {16, left_rule, "\xBA Landscape   TEXT  HORIZ  [ 120  ] \xBA"},
        {17, "\xBA   Special Status Bit Indicators    \xBA", "\xBA Offset            VERT   [ 119  ] \xBA"},
        {18, "\xBA   CONTROL   REPOSITION  LTR. QUAL. \xBA", "\xBA             GRAPH HORIZ  [ 122  ] \xBA"},
        {19, "\xBA  [ 32769 ]    [ 768 ]    [ 0   ]   \xBA", "\xBA                   VERT   [ 121  ] \xBA"},
        {20, line('\xC8', '\xCD', 36, '\xBC'), line('\xC8', '\xCD', 35, '\xBC')},
    };
    std::vector<std::string> left, right;
    std::string joint, name, help;
    std::vector<uint8_t> width_attrs;
    uint8_t text_attr = 0;
    // Key 1 is the Enter that picks the printer and key 2 the Esc that leaves. The rows must be
    // copied while that Esc is still waiting, when the screen is complete, and are compared after
    // the call returns.
    look_at_key(2, [&] {
        for (const Row& r : rows) {
            left.push_back(main_text(r.row, 1, 38));
            right.push_back(main_text(r.row, 40, 37));
        }
        joint = main_text(3, 38, 3);
        name = main_text(1, 24, 13);
        help = status_text();
        // Columns 11 and 18 hold the brackets around WIDTH. Reading them along with the six cells
        // between shows that the highlight stops short of both.
        for (int c = 11; c <= 18; ++c) width_attrs.push_back(main_attr(7, c));
        text_attr = main_attr(6, 10);
    });
    type("\r\x1b");  // printer 1 from the list, then leave without an edit
    du::change_driver_screen();
    // If the look never ran, left is empty; stopping here keeps the loop from indexing past its
    // end.
    ASSERT_EQ(left.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(left[i], rows[i].left) << "row " << rows[i].row;
        EXPECT_EQ(right[i], rows[i].right) << "row " << rows[i].row;
    }
    EXPECT_EQ(joint, "\xC3\xC4\xC7");
    EXPECT_EQ(name, "Fixture Laser");
    EXPECT_EQ(help, " To Move:Use Cursor Keys                [Enter]:Edit                 [Esc]:Exit ");
    // WIDTH is highlighted from the column before its value over its width of 6.
    EXPECT_EQ(width_attrs, (std::vector<uint8_t>{0x09, 0x68, 0x68, 0x68, 0x68, 0x68, 0x68, 0x09}));
    EXPECT_EQ(text_attr, 0x09);  // role 2 = (0, 9)
    EXPECT_EQ(controls(), before_.controls);
    EXPECT_EQ(table(), before_.table);
}

// Printer 3's serial byte 10h has texts for neither its parity nor its data bits: both show
// "9600", each within its own brackets.
TEST_F(ChangeDriverScreen, ASerialPatternWithoutATextStaysWithinItsField) {
    // 10h has parity bits (mask 18h) of 10h, between ODD at 08h and EVEN at 18h, and data bits
    // (mask 03h) of 0. The data bits field has two cells, so "9600" is cut to "96" and the bracket
    // after it survives.
    std::string row;
    look_at_key(2, [&] { row = main_text(15, 1, 38); });
    // current_printer counts from 0, so 2 makes the list open on printer 3 and the Enter picks it
    // without moving the bar.
    du::utility.current_printer = 2;
    type("\r\x1b");
    du::change_driver_screen();
    EXPECT_EQ(row, "\xBA  PARITY [ 9600 ]  DATA Bits [ 96]  \xBA");
}

// The list's bar stands on row 11 + current_printer: 2 gives row 13. A remembered 7 is put back to
// 0, and stays 0 even though Esc chooses nothing.
TEST_F(ChangeDriverScreen, TheListOpensOnTheCurrentPrinterAndEscLeavesEverything) {
    struct Case {
        int current;
        int bar_row;  // screen row of the list's bar
        int current_after;
    } cases[] = {{2, 13, 2}, {7, 11, 0}};  // a remembered printer past the list opens on printer 1
    for (const Case& c : cases) {
        du::utility.current_printer = c.current;
        // -1 is no screen row, so a look that never ran, or a bar that was not found, fails the
        // comparison.
        int bar = -1;
        look_at_key(1, [&] {
            for (int row = 11; row <= 13; ++row)
                if (pt::screen_attr(row, 30) == 0x71) bar = row;
        });
        type("\x1b");
        du::change_driver_screen();
        EXPECT_EQ(bar, c.bar_row);
        EXPECT_EQ(du::utility.current_printer, c.current_after);
        EXPECT_EQ(tones(1300, 12000), 0);  // no question
    }
    EXPECT_EQ(controls(), before_.controls);
    EXPECT_FALSE(exists("cfg.bak"));
}

// The keys are queued in full before the screen starts, so their order is the whole dialogue:
// list, WIDTH, BAUD, printer type, then Esc and y to save. An extra prompt anywhere would shift
// the later answers.
TEST_F(ChangeDriverScreen, ASavedEditChangesExactlyItsBytesOfTheHead) {
    du::utility.current_printer = 1;
    type("\r");           // printer 2
    type("\r1360\r");     // WIDTH 206 becomes 1360
    pt::keys_push_scan(sc::down);
    pt::keys_push_scan(sc::down);
    pt::keys_push_scan(sc::down);  // to BAUD
    type("\r1\r");        // 9600: the baud bits A0h become E0h, the word's high byte 0
    pt::keys_push_scan(46);
    type("42\r");         // Alt+C: printer type 2 becomes 42
    type("\x1by");
    du::change_driver_screen();
    // head_offset takes the printer's number counted from 1, unlike current_printer, which is 1
    // for the same printer.
    const std::size_t head = fixture::head_offset(2);
    const std::vector<uint8_t> after = controls();
    // The type changes one byte, since 2 and 42 both have a high byte of 0. WIDTH changes two: 206
    // is 00CEh and 1360 is 0550h. The serial word changes two, its baud bits and its cleared high
    // byte.
    EXPECT_EQ(fixture::differences(before_.controls, after),
              (std::vector<std::size_t>{head + 2, head + 12, head + 13, head + 50, head + 51}));
    EXPECT_EQ(platform::read_le16(after.data() + head + 2), 42);
    EXPECT_EQ(platform::read_le16(after.data() + head + 12), 1360);
    EXPECT_EQ(platform::read_le16(after.data() + head + 50), 0x00E2);
    EXPECT_EQ(table(), before_.table);
    // The backup holds the controls from before the edit, so it must be taken before the new bytes
    // are written.
    EXPECT_EQ(read("cfg.bak"), before_.controls);
}

// After the list's Enter, the second one opens WIDTH; 99999 is typed there, and n answers the
// question that follows Esc. The missing cfg.bak shows that the backup belongs to saving, not to
// editing.
TEST_F(ChangeDriverScreen, NoAfterAnEditLeavesBothFiles) {
    type("\r\r99999\r\x1bn");
    du::change_driver_screen();
    EXPECT_EQ(controls(), before_.controls);
    EXPECT_EQ(table(), before_.table);
    EXPECT_FALSE(exists("cfg.bak"));
}

TEST_F(ChangeDriverScreen, MissingFilesAreToldAndNothingIsWritten) {
    // The table is needed before the list can be shown, so its message takes the first key. The
    // controls are opened after a printer is chosen, so that case needs an Enter first.
    struct Case {
        const char* remove;
        const char* keys;  // the list (when there is one) and the message
        const char* message;
    } cases[] = {
        {"quillpad.tbl", " ", "Cannot open  Quillpad.tbl  file"},
        {"quillpad.cfg", "\r ", "Cannot open  Quillpad.cfg  file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        // Writes both files afresh, because the round before removed one of them.
        fixture::write(dir());
        std::filesystem::remove(dir() / c.remove);
        std::string message;
        // The last key is the one that dismisses the message, so the status row is read while that
        // key is still waiting.
        look_at_key(std::string(c.keys).size(), [&] { message = status_text(); });
        type(c.keys);
        du::change_driver_screen();
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message);
        // No key left over and none short: the message took one key and the screen then ended. The
        // file must also stay missing, not be recreated empty.
        EXPECT_EQ(pt::keys_left(), 0u);
        EXPECT_FALSE(exists(c.remove));
    }
}

TEST(SerialSettings, EveryBitPatternShowsItsText) {
    // The fields share one byte: baud in mask E0h, parity in 18h, stop bits in 04h, data bits in
    // 03h. A pattern without a text of its own gives "9600", whichever field is asked.
    struct Case {
        int field;
        uint8_t settings;
        const char* text;
    } cases[] = {
        {du::serial_baud, 0xE0, "9600"},  {du::serial_baud, 0xC0, "4800"},
        {du::serial_baud, 0xA0, "2400"},  {du::serial_baud, 0x80, "1200"},
        {du::serial_baud, 0x40, "300"},   {du::serial_baud, 0x20, "9600"},
        {du::serial_baud, 0x00, "9600"},  {du::serial_parity, 0x00, "NONE"},
        {du::serial_parity, 0x08, "ODD"}, {du::serial_parity, 0x18, "EVEN"},
        {du::serial_parity, 0x10, "9600"},  // a parity pattern without a text
        {du::serial_stop_bits, 0x00, "1"}, {du::serial_stop_bits, 0x04, "2"},
        {du::serial_data_bits, 0x02, "7"}, {du::serial_data_bits, 0x03, "8"},
        {du::serial_data_bits, 0x01, "9600"},
    };
    // The settings byte is cast to int for the failure message, since a uint8_t would be printed
    // as a character.
    for (const Case& c : cases)
        EXPECT_STREQ(du::serial_value_text(c.field, c.settings), c.text)
            << c.field << " " << static_cast<int>(c.settings);
}

class SerialFields : public UtilityScreen {};

TEST_F(SerialFields, EachPromptSetsOnlyItsBitsAndAnAnswerOutOfRangeChangesNothing) {
    // An accepted baud answer replaces its bits and clears the high byte: 01A3h with 2 keeps 03h,
    // gains C0h and becomes 00C3h. A refused or empty answer keeps even the high byte. The blank
    // after "300" shows that the last digit of "2400" was wiped. A null prompt is not checked.
    struct Case {
        const char* field;
        uint16_t word;
        const char* keys;
        uint16_t after;
        const char* shown;
        const char* prompt;
    } cases[] = {
        {"BAUD", 0x01A3, "2\r", 0x00C3, "4800", " [Enter]: Baud Rate  1:9600   2:4800  3:2400  4:1200  5:300  : "},
        {"BAUD", 0x01A3, "5\r", 0x0043, "300 ", nullptr},
        {"BAUD", 0x01A3, "6\r", 0x01A3, "2400", nullptr},
        {"BAUD", 0x01A3, "-\r", 0x01A3, "2400", nullptr},
        {"BAUD", 0x01A3, "\r", 0x01A3, "2400", nullptr},
        {"BAUD", 0x01A3, "\x1b", 0x01A3, "2400", nullptr},
        {"PARITY", 0x00FF, "1\r", 0x00E7, "NONE", " [Enter]: Parity  1:None   2:Odd   3:Even   : "},
        {"PARITY", 0x0000, "2\r", 0x0008, "ODD ", nullptr},
        {"PARITY", 0x0000, "3\r", 0x0018, "EVEN", nullptr},
        {"PARITY", 0x0010, "4\r", 0x0010, "9600", nullptr},
        {"STOP Bits", 0x00E3, "2\r", 0x00E7, "2", " [Enter]: Stopbits  1  or  2   : "},
        {"STOP Bits", 0x00E7, "1\r", 0x00E3, "1", nullptr},
        {"DATA Bits", 0x00E3, "1\r", 0x00E2, "7", " [Enter]: Databits  1:7 bits   2:8 bits   : "},
        {"DATA Bits", 0x00E0, "2\r", 0x00E3, "8", nullptr},
        // a data bits pattern without a text: "9600" within the field's two cells
        {"DATA Bits", 0x0000, "3\r", 0x0000, "96 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.keys);
        // A fresh head for each case, with the serial word at offset 50, the same place the saved
        // edit changes in the file.
        std::array<uint8_t, 54> head{};
        platform::write_le16(head.data() + 50, c.word);
        // The names in the cases must match the field table exactly, since an unmatched one leaves
        // index at 0, the first field.
        int index = 0;
        for (int i = 0; i < du::change_driver_field_count; ++i)
            if (std::string(du::change_driver_fields[i].name) == c.field) index = i;
        const du::Field& f = du::change_driver_fields[index];
        std::string prompt_row;
        // Key 1 opens the prompt and key 2 is the first key of the answer, so the prompt is read
        // before anything is typed into it.
        look_at_key(2, [&] { prompt_row = status_text(); });
        type("\r");
        type(c.keys);
        // This Esc ends the field editor. In the case whose answer is itself Esc, the first one
        // gives up the prompt and this one leaves.
        type("\x1b");
        du::field_edit(du::change_driver_fields, head, index);
        EXPECT_EQ(platform::read_le16(head.data() + 50), c.after);
        EXPECT_EQ(main_text(f.row, f.column, static_cast<int>(std::string(c.shown).size())), c.shown);
        if (c.prompt != nullptr) {
            EXPECT_EQ(prompt_row.substr(0, std::string(c.prompt).size()), c.prompt);
        }
    }
}

}  // namespace
