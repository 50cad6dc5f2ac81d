// Editing a form's lines with keys: the resulting NAME.FRM bytes (CR LF lines, PC characters) for
// typing, the cursor, line drawing and its joins, and blocks of lines.
#include <gtest/gtest.h>

#include "designer/editor.h"
#include "designer/form_text.h"
#include "designer/line_drawing.h"
#include "tests/designer/keys.h"

using namespace designer;
using namespace screen;

namespace {

// One row of the table: keys go one at a time into a fresh editor, and frm is the whole file
// expected afterwards. Every line in frm ends in CR LF, the last one too, so an emptied form is
// still "\r\n" and not an empty string.
struct EditCase {
    const char* what;
    std::vector<int> keys;
    std::string frm;  // NAME.FRM afterwards
};

constexpr int U = key_up, D = key_down, L = key_left, R = key_right;

// Takes the editor by value, so cases share no cursor, mode or marked block. The result of
// editor_key is dropped: a refused key does not stop the sequence and shows only through the
// bytes.
std::string edited(const std::vector<int>& keys, Editor e = Editor{}) {
    for (int key : keys) editor_key(e, key);
    return form_file_bytes(e.lines);
}

}  // namespace

// Block cases press F8 at one end, move, press F8 at the other end, in either order, then a letter
// in either case acts at the cursor line. Copied and moved lines land above that line. In "a block
// moved up", c and d are marked, Ctrl+Home goes to a, and m gives c, d, a, b with the cursor on
// the first moved line, so X replaces c.
TEST(Editing, KeySequencesGiveTheseFormBytes) {
    // F3 switches drawing on and off and F4 switches the style, so F4 before F3 starts with double
    // lines. Moves made while drawing is off only place the cursor. In "tees and a cross" the box
    // is five by three; two plain moves right reach column 2 of the top edge, where drawing down
    // makes the divider, and the last run along the middle row turns its crossing into 0xC5.
    const EditCase cases[] = {
        {"typing", key_codes({"Hello"}), "Hello\r\n"},
        {"overwrite at first", key_codes({"abc", key_home, "X"}), "Xbc\r\n"},
        {"Ins inserts", key_codes({"abc", key_home, key_insert, "X"}), "Xabc\r\n"},
        {"a character past the end pads with blanks", key_codes({R, R, "x"}), "  x\r\n"},
        {"Enter splits the line", key_codes({"abcdef", L, L, key_enter, "X"}), "abcd\r\nXf\r\n"},
        {"Enter past the end adds an empty line", key_codes({"ab", R, R, key_enter}), "ab\r\n\r\n"},
        {"Backspace blanks while overwriting", key_codes({"abc", key_backspace}), "ab \r\n"},
        {"Backspace removes while inserting", key_codes({key_insert, "abc", L, key_backspace}), "ac\r\n"},
        {"Backspace at the start joins", key_codes({"ab", key_enter, "cd", key_home, key_backspace, "X"}),
         "abXd\r\n"},
        {"Del removes", key_codes({"abc", key_home, key_delete}), "bc\r\n"},
        {"Del past the end joins padded", key_codes({"ab", key_enter, "cd", U, R, R, key_delete}), "ab  cd\r\n"},
        {"F9 inserts a line above", key_codes({"a", key_enter, "b", key_f9, "c"}), "a\r\n c\r\nb\r\n"},
        {"F10 deletes the line", key_codes({"a", key_enter, "b", U, key_f10}), "b\r\n"},
        {"F10 on the only line empties it", key_codes({"a", key_f10}), "\r\n"},
        {"Up keeps the column, End goes to the end", key_codes({"abcd", key_enter, "x", U, "Y", key_end, "Z"}),
         "aYcdZ\r\nx\r\n"},
        {"Ctrl+Home and Ctrl+End", key_codes({"ab", key_enter, "cd", key_ctrl_home, "X", key_ctrl_end, "Y"}),
         "Xb\r\ncdY\r\n"},
        {"PgDn and PgUp move a screen",
         key_codes({times(30, '\r'), key_ctrl_home, key_page_down, "X", key_page_up, "Y"}),
         " Y\r\n" + [] {
             std::string s;
             for (int i = 1; i < 31; ++i) s += i == 23 ? "X\r\n" : "\r\n";
             return s;
         }()},
        {"Down stops at the last line", key_codes({"a", D, D, "b"}), "ab\r\n"},
        {"Left stops at the first column", key_codes({L, L, "a"}), "a\r\n"},

        {"a single box", key_codes({key_f3, R, R, R, D, D, L, L, L, U, U}),
         "\xDA\xC4\xC4\xBF\r\n\xB3  \xB3\r\n\xC0\xC4\xC4\xD9\r\n"},
        {"a double box", key_codes({key_f4, key_f3, R, R, R, D, D, L, L, L, U, U}),
         "\xC9\xCD\xCD\xBB\r\n\xBA  \xBA\r\n\xC8\xCD\xCD\xBC\r\n"},
        {"tees and a cross",
         key_codes({key_f3, R, R, R, R, D, D, L, L, L, L, U, U, key_f3, R, R, key_f3, D, D, key_f3, U, L, L, key_f3,
                    R, R, R, R}),
         "\xDA\xC4\xC2\xC4\xBF\r\n\xC3\xC4\xC5\xC4\xB4\r\n\xC0\xC4\xC1\xC4\xD9\r\n"},
        {"single lines through a double box",
         key_codes({key_f4, key_f3, R, R, R, R, D, D, L, L, L, L, U, U, key_f3, R, R, key_f4, key_f3, D, D, key_f3, U,
                    L, L, key_f3, R, R, R, R}),
         "\xC9\xCD\xD1\xCD\xBB\r\n\xC7\xC4\xC5\xC4\xB6\r\n\xC8\xCD\xCF\xCD\xBC\r\n"},
        {"double lines through a single box",
         key_codes({key_f3, R, R, R, R, D, D, L, L, L, L, U, U, key_f3, R, R, key_f4, key_f3, D, D, key_f3, U, L, L,
                    key_f3, R, R, R, R}),
         "\xDA\xC4\xD2\xC4\xBF\r\n\xC6\xCD\xCE\xCD\xB5\r\n\xC0\xC4\xD0\xC4\xD9\r\n"},
        {"a double line across a single one", key_codes({R, key_f3, D, D, key_f3, U, L, key_f4, key_f3, R, R}),
         " \xB3\r\n\xCD\xD8\xCD\r\n \xB3\r\n"},
        {"a single line across a double one", key_codes({R, key_f4, key_f3, D, D, key_f3, U, L, key_f4, key_f3, R, R}),
         " \xBA\r\n\xC4\xD7\xC4\r\n \xBA\r\n"},
        {"mixed corners", key_codes({key_f4, key_f3, R, D, key_f4, R, D}),
         "\xCD\xBB\r\n \xD3\xBF\r\n  \xB3\r\n"},
        {"drawing over text replaces it", key_codes({"abc", key_home, key_f3, R, R}), "\xC4\xC4\xC4\r\n"},
        {"typing while drawing", key_codes({key_f3, R, "x"}), "\xC4x\r\n"},

        {"a block copied to the cursor line",
         key_codes({"a", key_enter, "b", key_enter, "c", key_ctrl_home, key_f8, D, key_f8, key_ctrl_end, 'C'}),
         "a\r\nb\r\na\r\nb\r\nc\r\n"},
        {"a block moved down",
         key_codes({"a", key_enter, "b", key_enter, "c", key_enter, "d", key_ctrl_home, key_f8, key_f8, key_ctrl_end,
                    'M'}),
         "b\r\nc\r\na\r\nd\r\n"},
        {"a block moved up",
         key_codes({"a", key_enter, "b", key_enter, "c", key_enter, "d", U, key_f8, D, key_f8, key_ctrl_home, 'm',
                    "X"}),
         "X\r\nd\r\na\r\nb\r\n"},
        {"a block deleted", key_codes({"a", key_enter, "b", key_enter, "c", U, key_f8, U, key_f8, 'D'}), "c\r\n"},
        {"the whole form deleted as a block", key_codes({"a", key_enter, "b", key_f8, U, key_f8, 'd'}), "\r\n"},
        {"a block cannot move into itself",
         key_codes({"a", key_enter, "b", key_enter, "c", key_ctrl_home, key_f8, D, D, key_f8, U, 'M', key_esc}),
         "a\r\nb\r\nc\r\n"},
        {"typing waits while a block is marked", key_codes({"a", key_f8, key_f8, "x", key_esc, "y"}), "ay\r\n"},
        {"Esc lets a block being marked go", key_codes({"a", key_f8, key_esc, "y"}), "ay\r\n"},
    };
    for (const EditCase& c : cases) EXPECT_EQ(edited(c.keys), c.frm) << c.what;
}

// A line holds 297 characters, the most the catalogue measures as one line: typing on at the last
// column writes over it, inserting into a full line is refused, and so are the joins that would
// make a longer line.
TEST(Editing, LinesStopAtTheWidestTheCatalogueMeasures) {
    const std::string full(max_line_length, 'x');
    // After 297 characters the cursor stays at column 296, so y replaces the last x.
    EXPECT_EQ(edited(key_codes({full, "y"})), full.substr(0, 296) + "y\r\n");
    Editor e;
    // The line is filled while overwriting; only then does Ins switch modes and Home put the
    // cursor at column 0.
    for (int key : key_codes({full, key_insert, key_home})) editor_key(e, key);
    // Inserting would push the x in the last column off the line.
    EXPECT_EQ(editor_key(e, 'y'), KeyResult::refused);
    // Moves from column 0 to 1, which is where the next insertion goes.
    EXPECT_EQ(editor_key(e, key_right), KeyResult::done);
    // A blank at the end gives room.
    e.lines[0].back() = ' ';
    // The trailing blank is dropped to make room, so the length stays 297.
    EXPECT_EQ(editor_key(e, 'y'), KeyResult::done);
    EXPECT_EQ(e.lines[0], "xy" + std::string(max_line_length - 2, 'x'));

    // Joining these two lines would need 298 characters, one too many.
    Editor join = editor_on({full, "z"});
    join.row = 1;
    EXPECT_EQ(editor_key(join, key_backspace), KeyResult::refused);
    join.row = 0;
    join.column = 296;
    // A full line has no cursor position past its last character, unlike a shorter one.
    EXPECT_EQ(editor_key(join, key_right), KeyResult::refused);
    EXPECT_EQ(editor_key(join, key_end), KeyResult::done);
    // End stays on the last character here, while on the 100-character line of the next test it
    // goes one past the end.
    EXPECT_EQ(join.column, 296);
    // The refused join must leave both lines as they were.
    EXPECT_EQ(form_file_bytes(join.lines), full + "\r\nz\r\n");
}

TEST(Editing, TheViewFollowsTheCursorSidewaysAndDown) {
    Editor e;
    for (int key : key_codes({times(100, 'a'), key_enter, times(30, '\r')})) editor_key(e, key);
    EXPECT_EQ(e.row, 31);
    EXPECT_EQ(e.top, 31 - 23 + 1);
    editor_key(e, key_ctrl_home);
    EXPECT_EQ(e.top, 0);
    editor_key(e, key_end);
    EXPECT_EQ(e.column, 100);
    // Eighty columns are visible, so column 100 is the rightmost when the view starts at 21.
    EXPECT_EQ(e.left, 100 - 79);
    editor_key(e, key_home);
    EXPECT_EQ(e.left, 0);
}

// Every box character joined with every arm gives a box character whose arms are the old ones
// with the new arm, the new arm's axis in its style.
TEST(LineDrawing, EveryJoinKeepsTheOtherArmsAndTakesTheNewStyleOnItsAxis) {
    for (int c = 179; c <= 218; ++c) {
        const Arms before = box_arms_of(static_cast<uint8_t>(c));
        // Going to arms and back must give the same character, so no two characters in the range
        // can share a set of arms.
        EXPECT_EQ(box_character(before), c);
        for (int d = 0; d < 4; ++d) {
            for (LineStyle style : {LineStyle::single, LineStyle::double_line}) {
                // The number of a style is also the two-bit value of an arm drawn in it; 0 means
                // no arm.
                const auto s = static_cast<unsigned>(style);
                // For example, 218 has single arms down and right. Joined upward with a double
                // line, its up and down arms become double while the right one stays single, as in
                // 199.
                const uint8_t joined = line_join(static_cast<uint8_t>(c), static_cast<Direction>(d), style);
                ASSERT_TRUE(is_box_character(joined)) << c << " " << d;
                const Arms after = box_arms_of(joined);
                for (int other = 0; other < 4; ++other) {
                    // Arm number n occupies bits 2n and 2n + 1, in the same order as the Direction
                    // values.
                    const unsigned was = (before >> (2 * other)) & 3u, now = (after >> (2 * other)) & 3u;
                    // Directions 0 and 1 lie on one axis, 2 and 3 on the other.
                    const bool same_axis = (other < 2) == (d < 2);
                    if (other == d) {
                        EXPECT_EQ(now, s) << c << " " << d;
                    } else if (was != 0) {
                        // Arms that were absent before are not checked, so this test does not
                        // notice a join that adds one.
                        EXPECT_EQ(now, same_axis ? s : was) << c << " " << d << " " << other;
                    }
                }
            }
        }
    }
    // A cell without a box character gets the whole line of the arm's axis.
    EXPECT_EQ(line_join('a', dir_up, LineStyle::single), 0xB3);
    // A blank and a letter are handled alike, which is why drawing over text replaces it.
    EXPECT_EQ(line_join(' ', dir_right, LineStyle::double_line), 0xCD);
}
