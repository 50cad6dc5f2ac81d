// The PostScript options screen and the serial port options, run on an argument text.
#include "suite/setup/postscript_screen.h"
#include "tests/suite/setup/screen_fixture.h"

using namespace setup_test;
using namespace screen;

namespace {

constexpr int key_alt_p = 256 + 25;
// Screen places of the options panel's values and of the serial display's.
constexpr int value_column = 30;
constexpr int orientation_row = 8, page_row = 9, point_row = 10, port_row = 11, lines_row = 17;
constexpr int serial_row = 12;

class PostScriptTest : public ScreenTest {
protected:
    // Runs the screen on a text and gives the text it rebuilt.
    static std::string run(std::string text) {
        setup::PostScriptOptions options;
        setup::postscript_options(text, options);
        return text;
    }
};

}  // namespace

TEST_F(PostScriptTest, DrawsTheOptionsAndRebuildsTheTextOnEsc) {
    push_keys({key_esc});
    EXPECT_EQ(run("L 14 10.5 LPT2 51 0.5 0.25 1.0"), "L 14 10.5 LPT2 51 0.5 0.25 1.0");
    const Shot& s = shots[0];
    EXPECT_EQ(s.text(6, 9, 30), "   PostScript Printing Options");
    EXPECT_EQ(s.text(orientation_row, 9, 18), "  Orientation    :");
    EXPECT_EQ(s.text(orientation_row, value_column, 9), "Landscape");
    EXPECT_EQ(s.text(page_row, value_column, 2), "14");
    EXPECT_EQ(s.text(point_row, value_column, 4), "10.5");
    EXPECT_EQ(s.text(port_row, value_column, 4), "LPT2");
    // The lines per page read are kept, not reset to the page size's default.
    EXPECT_EQ(s.text(lines_row, value_column, 3), "51 ");
    EXPECT_EQ(s.text(19, 9, 30), "  Left Margin    :   0.25  in.");
    EXPECT_EQ(s.text(7, 51, 23), "F1 Choose Orientation  ");
    EXPECT_EQ(s.text(24, 0, 76), "  ENTER=Select Item                                          ESC=Exit & Save");
    EXPECT_EQ(s.text(serial_row, 11, 16), "                ");  // no serial display for LPT2
}

TEST_F(PostScriptTest, ChangingTheKeptLinesPerPageFollowsThePageSize) {
    push_keys({key_f2, key_f2, key_f2, key_f1, key_esc});
    EXPECT_EQ(run("P 11 12.0 LPT1 60 0.0 0.0 0.0"), "L 14 12.0 LPT1 51 0.0 0.0 0.0");
    EXPECT_EQ(shots[0].text(lines_row, value_column, 3), "60 ");
    EXPECT_EQ(shots[1].text(page_row, value_column, 2), "14");
    EXPECT_EQ(shots[1].text(lines_row, value_column, 3), "51 ");
    EXPECT_EQ(shots[2].text(lines_row, value_column, 3), "66 ");
    EXPECT_EQ(shots[4].text(orientation_row, value_column, 9), "Landscape");
}

TEST_F(PostScriptTest, ASerialPortShowsTheSerialDisplayWithItsDefaults) {
    // LPT2, LPT3, COM1, then Alt-P while on LPT1 did nothing before.
    push_keys({key_alt_p, key_f4, key_f4, key_f4, key_esc});
    EXPECT_EQ(run(""), "P 11 12.0 COM1 9600 N 8 X 66 0.0 0.0 0.0");
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_EQ(shots[1].text(24, 0, 30), shots[0].text(24, 0, 30));  // Alt-P on LPT1: nothing
    const Shot& s = shots[4];
    EXPECT_EQ(s.text(port_row, value_column, 4), "COM1");
    EXPECT_EQ(s.text(serial_row, 11, 16), "BaudRate       :");
    EXPECT_EQ(s.text(serial_row, value_column, 5), "9600 ");
    EXPECT_EQ(s.text(serial_row + 1, value_column, 5), "NONE ");
    EXPECT_EQ(s.text(serial_row + 2, value_column, 1), "8");
    EXPECT_EQ(s.text(serial_row + 3, value_column, 8), "XON/XOFF");
    EXPECT_EQ(s.text(24, 0, 76), "  ENTER=Select Item.   ALT+P To Modify Serial Port Options.  ESC=Exit & Save");
}

TEST_F(PostScriptTest, BackToAParallelPortHidesTheSerialDisplay) {
    push_keys({key_f4, key_f4, key_f4, key_esc});
    EXPECT_EQ(run("P 11 12.0 COM1 9600 N 8 X 66 0.0 0.0 0.0"), "P 11 12.0 LPT1 66 0.0 0.0 0.0");
    EXPECT_EQ(shots[2].text(serial_row, value_column, 5), "9600 ");
    EXPECT_EQ(shots[3].text(serial_row, 11, 16), "                ");
    EXPECT_EQ(shots[3].text(24, 0, 20), "  ENTER=Select Item ");
}

TEST_F(PostScriptTest, TheSerialOptionsStepEveryValueAndLeaveThePortItemCurrent) {
    push_keys({key_alt_p, key_f1, key_f1, key_f2, key_f2, key_f3, key_f4, key_f4, key_esc, key_esc});
    EXPECT_EQ(run("P 11 12.0 COM2 9600 N 8 X 66 0.0 0.0 0.0"), "P 11 12.0 COM2 38400 E 7 D 66 0.0 0.0 0.0");
    ASSERT_EQ(shots.size(), 10u);
    EXPECT_EQ(shots[1].text(6, 51, 21), "  Serial Port Options");
    EXPECT_EQ(shots[1].text(24, 0, 76), "  ENTER=Select Item                                                 ESC=Exit");
    EXPECT_EQ(shots[2].text(serial_row, value_column, 5), "19200");
    EXPECT_EQ(shots[4].text(serial_row + 1, value_column, 5), "ODD  ");
    EXPECT_EQ(shots[7].text(serial_row + 3, value_column, 8), "BOTH    ");
    // Back in the PostScript menu, "F4 Choose Port" is current, and the Alt-P line is back.
    const Shot& s = shots[9];
    EXPECT_EQ(s.text(10, 51, 14), "F4 Choose Port");
    EXPECT_EQ(s.attr(10, 51), screen_colour(7));
    EXPECT_EQ(s.text(24, 0, 30), "  ENTER=Select Item.   ALT+P T");
}

TEST_F(PostScriptTest, AnInputFieldStartsFromTheTextLastTypedIntoIt) {
    // Point size 10.5 typed with Enter; Esc leaves the screen.
    push_keys({key_f3, key_home, '1', '0', '5', key_enter, key_esc});
    EXPECT_EQ(run(""), "P 11 10.5 LPT1 66 0.0 0.0 0.0");
    EXPECT_EQ(shots.back().text(point_row, value_column, 4), "10.5");
    // Opened again on other options, the field offers 10.5; an edit ended with Esc keeps the
    // option and the field's text.
    shots.clear();
    push_keys({key_f3, key_esc, key_f3, key_enter, key_esc});
    EXPECT_EQ(run("P 11 9.0 LPT1 66 0.0 0.0 0.0"), "P 11 10.5 LPT1 66 0.0 0.0 0.0");
    EXPECT_EQ(shots[1].text(point_row, value_column, 4), "10.5");  // the field, while edited
    EXPECT_EQ(shots[1].attr(point_row, value_column), screen_colour(6));
    EXPECT_EQ(shots[2].text(point_row, value_column, 4), "9.0 ");  // Esc: the option again
    EXPECT_EQ(shots[3].text(point_row, value_column, 4), "10.5");
}

TEST_F(PostScriptTest, AValueThatWouldBreakTheTextIsRefusedAtTheField) {
    // Lines per page emptied: refused, then 70 typed.
    push_keys({key_f5, key_home, key_delete, key_delete, key_delete, key_enter, ' ', '7', '0', key_enter, key_esc});
    EXPECT_EQ(run(""), "P 11 12.0 LPT1 70 0.0 0.0 0.0");
    ASSERT_EQ(shots.size(), 11u);
    EXPECT_EQ(shots[6].text(24, 0, 40), "  No Blanks Inside A Value, And Not Empt");
    EXPECT_EQ(shots[7].text(lines_row, value_column, 3), "   ");  // back in the field
}

TEST_F(PostScriptTest, AnEmptiedPointSizeOrMarginKeepsItsPointAndIsRefused) {
    for (int item_key : {key_f3, key_f6, key_f7, key_f8}) {
        SCOPED_TRACE(item_key);
        shots.clear();
        // The field emptied (its point stays) and Enter: refused until a key; Esc leaves the option.
        push_keys({item_key, key_home, key_delete, key_delete, key_delete, key_delete, key_enter, ' ', key_esc, key_esc});
        EXPECT_EQ(run(""), "P 11 12.0 LPT1 66 0.0 0.0 0.0");
        bool refused = false;
        for (const Shot& s : shots) refused = refused || s.text(24, 0, 40) == "  No Blanks Inside A Value, And Not Empt";
        EXPECT_TRUE(refused);
    }
}

TEST(PostScriptFieldValue, OneFieldOfTheArgumentText) {
    const struct {
        const char* typed;
        const char* value;
    } cases[] = {{"12.0", "12.0"}, {" 66", "66"}, {" 0.0", "0.0"}, {"  . ", ""}, {" 1. ", "1."}, {"   ", ""}, {"1 .5", ""}, {"6 6", ""}};
    for (const auto& c : cases) EXPECT_EQ(setup::postscript_field_value(c.typed), c.value) << '"' << c.typed << '"';
}
