// Writing text: glyphs, wrap, control characters, escape sequences and circular scrolling.
#include "kernel_fixture.h"

namespace {

using kernel_test::KernelTest;

// Feeds text, control characters and escape sequences to windows and checks what they leave
// behind: the buffer through buffer_row, the cursor through cursor, and the screen through text
// and attr. A typical case sets the cursor, writes, then reads back. Written text also leaves
// state that later writes depend on, such as the current attribute and role, a half-fed sequence
// and the last parameters. The larger tables therefore restart the kernel or make a new window for
// each case. Positions in calls count from 0, those in bracket sequences from 1.
TEST_F(KernelTest, WithoutWrapTheLastCellIsOverwrittenAndWithWrapTextContinues) {
    const int w = shown_window(2, 5, 0, 0);
    // e, f and g all land in column 4, so g remains and the cursor stays there.
    win_puts(w, "abcdefg");
    EXPECT_EQ(buffer_row(w, 0), "abcdg");
    EXPECT_EQ(cursor(w), std::pair(0, 4));
    win_wrap_on(w);
    win_goto(w, 0, 0);
    win_puts(w, "0123456");
    EXPECT_EQ(buffer_row(w, 0), "01234");
    EXPECT_EQ(buffer_row(w, 1), "56   ");
    EXPECT_EQ(text(1, 0, 5), "56   ");
    win_goto(w, 1, 3);
    win_puts(w, "xyz");
    EXPECT_EQ(buffer_row(w, 0), "56 xy") << "wrapping from the last row scrolls";
    EXPECT_EQ(buffer_row(w, 1), "z    ");
    EXPECT_EQ(cursor(w), std::pair(1, 1));
    win_corner_wrap_on(w);
    win_goto(w, 1, 4);
    win_puts(w, "QR");
    EXPECT_EQ(buffer_row(w, 1), "z   Q");
    EXPECT_EQ(buffer_row(w, 0), "R6 xy") << "corner wrap continues at the top-left";
}

TEST_F(KernelTest, LineFeedOnTheLastRowScrollsTheCircularBuffer) {
    const int w = shown_window(3, 6, 4, 4);
    // Leaves the cursor at (2, 5), on the last row, so the next line feed has to scroll.
    win_puts(w, "one\r\ntwo\r\nthree");
    win_puts(w, "\n");
    EXPECT_EQ(cursor(w), std::pair(2, 5)) << "LF keeps the column";
    EXPECT_EQ(buffer_row(w, 0), "two   ");
    EXPECT_EQ(buffer_row(w, 1), "three ");
    EXPECT_EQ(buffer_row(w, 2), "      ") << "the old top row comes back blank at the bottom";
    EXPECT_EQ(text(4, 4, 6), "two   ");
    EXPECT_EQ(text(6, 4, 6), "      ");
    win_puts(w, "\rfour\r\r\r");
    EXPECT_EQ(buffer_row(w, 0), "two   ") << "CR never scrolls";
    // Seven more scrolls take a three-row ring past its start more than once, so rows must still
    // be found in the right order after wrapping round.
    for (int i = 0; i < 7; ++i) win_printf(w, "\r\nrow %d", i);
    EXPECT_EQ(buffer_row(w, 0), "row 4 ");
    EXPECT_EQ(buffer_row(w, 2), "row 6 ");
    EXPECT_EQ(text(5, 4, 6), "row 5 ");
    int one;
    win_create(one, 1, 4);
    win_puts(one, "ab\n");
    EXPECT_EQ(buffer_row(one, 0), "    ") << "a one-row buffer is simply blanked";
}

TEST_F(KernelTest, ScrolledInRowsTakeTheCurrentAttributeOrTheCurrentRole) {
    const int w = shown_window(2, 4, 0, 0);
    win_set_role(w, 9, 0x5A);
    win_use_role(w, 9);
    // The first line feed moves to the last row and the second scrolls a blank row in.
    win_puts(w, "\n\n");
    EXPECT_EQ(attr(1, 0), 0x5A);
    win_puts(w, "\x1b!");  // current attribute 0: blank rows take the current role's attribute
    // The role is changed after the attribute was cleared, which shows that it is looked up when
    // the row scrolls in and not when win_use_role ran.
    win_set_role(w, 9, 0x3C);
    win_puts(w, "\n");
    EXPECT_EQ(attr(1, 0), 0x3C);
}

TEST_F(KernelTest, ControlCharacters) {
    struct Case { int row, column; const char* input; int want_row, want_column; const char* want_row0; };
    const Case cases[] = {
        {0, 0, "\b", 0, 0, "abcdefghij"},          // BS at column 0 does nothing
        {0, 4, "\b", 0, 3, "abc efghij"},          // BS leaves the cursor on a blanked cell
        {0, 4, "\b\bX", 0, 3, "abX efghij"},
        {0, 3, "\t", 0, 8, "abcdefghij"},          // TAB writes nothing
        {0, 8, "\t", 0, 9, "abcdefghij"},          // from the last tab stop: the last column
        {0, 9, "\r", 0, 0, "abcdefghij"},
        {0, 5, "\n", 1, 5, "abcdefghij"},
        {0, 2, "\a\x01", 0, 4, "ab\a\x01" "efghij"},  // other control bytes are glyphs
    };
    // Each case gets a new kernel, so its window is the only one on the screen and nothing carries
    // over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        win_kernel_release();
        ASSERT_NE(win_kernel_init(kernel_test::window_memory), nullptr);
        const int w = shown_window(3, 10, 0, 0);
        win_puts(w, "abcdefghij");
        win_goto(w, c.row, c.column);
        win_puts(w, c.input);
        EXPECT_EQ(cursor(w), std::pair(c.want_row, c.want_column));
        EXPECT_EQ(buffer_row(w, 0), std::string(c.want_row0));
    }
}

TEST_F(KernelTest, TabFromColumn73OfAn80ColumnWindowStopsAt79) {
    const int w = shown_window(1, 80, 0, 0);
    // The next multiple of 8 after 73 is 80, outside the window, so the cursor stops at the last
    // column.
    win_goto(w, 0, 73);
    win_puts(w, "\t");
    EXPECT_EQ(cursor(w), std::pair(0, 79));
    EXPECT_EQ(text(0, 70, 10), std::string(10, ' '));
}

TEST_F(KernelTest, CursorMovingEscapeSequences) {
    struct Case { int row, column; const char* input; int want_row, want_column; };
    // The window is 8 x 10. Moves relative to the cursor stop at its edge, so 9 down from row 4
    // ends at row 7, while an absolute position outside it is ignored. In ESC = each character
    // stands for its code less 32: '"' is 34 and gives row 2, '$' is 36 and gives column 4; '(' is
    // 40 and gives row 8, one too many.
    const Case cases[] = {
        {0, 0, "\x1b[3;5H", 2, 4},   {0, 0, "\x1b[3;5f", 2, 4},   {4, 4, "\x1b[H", 0, 0},
        {4, 4, "\x1b[0;0H", 0, 0},   {4, 4, "\x1b[;3H", 0, 2},    {4, 4, "\x1b[2H", 1, 0},
        {4, 4, "\x1b[1;2;3H", 4, 4}, {4, 4, "\x1b[9;1H", 4, 4},   // too many / outside: nothing
        {4, 4, "\x1b[A", 3, 4},      {4, 4, "\x1b[2A", 2, 4},     {4, 4, "\x1b[9A", 0, 4},
        {4, 4, "\x1b[B", 5, 4},      {4, 4, "\x1b[9B", 7, 4},     {4, 4, "\x1b[3C", 4, 7},
        {4, 4, "\x1b[99C", 4, 9},    {4, 4, "\x1b[2D", 4, 2},     {4, 4, "\x1b[9D", 4, 0},
        {4, 4, "\x1b[0A", 4, 4},     {4, 4, "\x1b[1;1B", 4, 4},   // p1 0, two parameters: nothing
        {4, 4, "\x1b[260;1H", 3, 0}, // numbers are kept modulo 256
        {4, 4, "\x1b[2;2H\x1b" "B", 1, 1}, // a bare final reuses the last parameters: 2 params
        {4, 4, "\x1b[3B\x1b" "A", 4, 4},   // ... down 3, then up 3
        {1, 2, "\x1b[s\x1b[6;6H\x1b[u", 1, 2},
        {0, 0, "\x1b=\"$", 2, 4},    {0, 0, "\x1b=(\x28", 0, 0},  // ESC = r k, outside: nothing
        {3, 3, "\x1b[6n\x1b[R", 3, 3}, // ignored
        {3, 3, "\x1bZ", 3, 3},       // unknown: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        win_kernel_release();
        ASSERT_NE(win_kernel_init(kernel_test::window_memory), nullptr);
        int w;
        // The window is never shown: cursor movement works on a hidden one just the same.
        win_create(w, 8, 10);
        win_goto(w, c.row, c.column);
        win_puts(w, c.input);
        EXPECT_EQ(cursor(w), std::pair(c.want_row, c.want_column));
    }
}

TEST_F(KernelTest, EraseSequencesUseRoleTwo) {
    struct Case { const char* input; const char* want[3]; };
    // The cursor is on the f at (1, 1), and its cell is erased in both directions: erasing forward
    // leaves "e", erasing back leaves "gh". J reaches over the rows beyond, K stays on its own
    // row, and K takes 3 like 2 whereas J ignores it.
    const Case cases[] = {
        {"\x1b[J", {"abcd", "e   ", "    "}},  {"\x1b[0J", {"abcd", "e   ", "    "}},
        {"\x1b[1J", {"    ", "  gh", "ijkl"}},  {"\x1b[2J", {"    ", "    ", "    "}},
        {"\x1b[3J", {"abcd", "efgh", "ijkl"}},  {"\x1b[1;1J", {"abcd", "efgh", "ijkl"}},
        {"\x1b[K", {"abcd", "e   ", "ijkl"}},   {"\x1b[1K", {"abcd", "  gh", "ijkl"}},
        {"\x1b[2K", {"abcd", "    ", "ijkl"}},  {"\x1b[3K", {"abcd", "    ", "ijkl"}},
        {"\x1b[4K", {"abcd", "efgh", "ijkl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        win_kernel_release();
        ASSERT_NE(win_kernel_init(kernel_test::window_memory), nullptr);
        const int w = shown_window(3, 4, 0, 0);
        // The window never switches to role 2, so finding 0x17 in an erased cell shows that
        // erasing uses that role by itself.
        win_set_role(w, 2, 0x17);
        for (int r = 0; r < 3; ++r) win_puts_at(w, r, 0, std::string("abcdefghijkl").substr(r * 4u, 4).c_str());
        win_goto(w, 1, 1);
        win_puts(w, c.input);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(buffer_row(w, r), c.want[r]) << "row " << r;
        if (std::string(c.input) == "\x1b[2J") {
            EXPECT_EQ(attr(0, 0), 0x17);
        }
    }
}

TEST_F(KernelTest, AttributeSequences) {
    struct Case { int start; const char* input; int want; };
    // Parameters apply from left to right. In 0;1;5;34 the attribute goes from 0x07 to 0x0F, then
    // 0x8F, then 0x81: a foreground colour replaces the whole low digit, so the brightness set by
    // 1 is lost while the top bit set by 5 stays. A background colour changes the three bits below
    // the top one, as 46 turns 0x87 into 0xB7.
    const Case cases[] = {
        {0x00, "\x1b[m", 0x07},       {0x1E, "\x1b[0m", 0x07},     {0x07, "\x1b[1m", 0x0F},
        {0x7E, "\x1b[4m", 0x09},      {0x07, "\x1b[5m", 0x87},     {0x1E, "\x1b[7m", 0x78},
        {0x07, "\x1b[8m", 0x10},      {0x70, "\x1b[33m", 0x7E},    {0x07, "\x1b[31;44m", 0x14},
        {0x87, "\x1b[46m", 0xB7},     {0x07, "\x1b[0;1;5;34m", 0x81}, {0x1E, "\x1b[99m", 0x1E},
        {0x1E, "\x1b!", 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        const int w = shown_window(1, 4, 0, 0);
        // The role is just the means of giving the window its starting attribute.
        win_set_role(w, 6, c.start);
        win_use_role(w, 6);
        win_puts(w, c.input);
        win_puts(w, "x");
        // The window is new in each case, so its first cell still has the 0x06 it was created with
        // when ESC ! leaves no attribute to write.
        EXPECT_EQ(attr(0, 0), c.want == 0 ? 0x06 : c.want) << "0 keeps the cell's attribute";
        // Windows of earlier cases still exist, so each is hidden to clear the place for the next.
        win_hide(w);
    }
}

TEST_F(KernelTest, RoleSequenceAndEscapedEscape) {
    const int w = shown_window(1, 8, 0, 0);
    win_set_role(w, 4, 0x2F);
    win_puts(w, "\x1b@$a");  // '$' - 32 = 4
    EXPECT_EQ(attr(0, 0), 0x2F);
    // Role numbers wrap at 16: 52 is 3 x 16 + 4. The literal is split because b would otherwise be
    // read as a further hexadecimal digit.
    win_puts(w, "\x1b@\x54" "b");  // 0x54 - 32 = 52 -> role 4
    EXPECT_EQ(attr(0, 1), 0x2F);
    win_puts(w, "\x1b\x1b");
    EXPECT_EQ(text(0, 2, 1), "\x1b");
    win_puts(w, "\x1b[1m");
    int attribute = -1, role = -1;
    // This call switches to role 1 and hands back the attribute and role in force before it. 0x2F
    // already has the brightness bit, so 1m did not change it.
    win_use_role(w, 1, &attribute, &role);
    EXPECT_EQ(attribute, 0x2F | 0x08);
    EXPECT_EQ(role, 0) << "m clears the current role";
    win_set_role(w, 1, 0x44);
    win_puts(w, "c");
    EXPECT_EQ(attr(0, 3), 0x0E) << "win_use_role took the attribute at that moment";
}

TEST_F(KernelTest, RawWritesShowEveryByteAndAPartlyFedSequenceSurvivesBetweenWrites) {
    const int w = shown_window(1, 10, 0, 0);
    // Raw output interprets nothing: escape, carriage return and line feed each fill a cell, six
    // in all.
    win_puts_raw(w, "\x1b[2J\r\n");
    EXPECT_EQ(text(0, 0, 6), "\x1b[2J\r\n");
    win_goto(w, 0, 0);
    // The sequence arrives in three writes and must be put together as ESC [ 5 C, which moves from
    // column 0 to column 5 before the star is written.
    win_puts(w, "\x1b[");
    win_puts(w, "5");
    win_puts(w, "C*");
    EXPECT_EQ(text(0, 5, 1), "*");
}

TEST_F(KernelTest, ModeSequenceSwitchesTheVideoMode) {
    const int w = shown_window(1, 10, 3, 3);
    win_puts(w, "mode");
    win_puts(w, "\x1b[7h");
    EXPECT_EQ(platform::video_mode(), 7);
    EXPECT_EQ(win_video_mode(), 7);
    EXPECT_EQ(text(3, 3, 4), "mode") << "the screen is rebuilt after the switch";
    win_puts(w, "\x1b[5h");
    EXPECT_EQ(win_video_mode(), 7) << "graphics modes are refused";
    int wide;
    // Wider than 40 columns on purpose, so that the later switch has to cut its view.
    win_create(wide, 1, 60);
    win_puts(wide, std::string(60, 'w').c_str());
    win_place(wide, 10, 0, 0, 0);
    win_show(wide);
    win_puts(w, "\x1b[1h");
    EXPECT_EQ(win_video_mode(), 1);
    EXPECT_EQ(platform::video_mode(), 3) << "the 40-column colour mode runs on the colour display";
    int sr, sc, orow, ocol, vr, vc;
    win_get_place(wide, sr, sc, orow, ocol, vr, vc);
    EXPECT_EQ(vc, 40) << "windows are fitted to the 40 columns again";
    // The 41st cell is read as well, to show that nothing is drawn beyond the 40 columns.
    EXPECT_EQ(text(10, 0, 41), std::string(40, 'w') + " ");
    EXPECT_EQ(text(3, 3, 4), "mode");
}

TEST_F(KernelTest, WritingVariantsAndPrintf) {
    const int w = shown_window(2, 20, 0, 0);
    win_puts(w, "old text");
    win_clear_puts(w, "new");
    EXPECT_EQ(buffer_row(w, 0), "new" + std::string(17, ' '));
    win_puts_at(w, 1, 2, "at");
    EXPECT_EQ(text(1, 2, 2), "at");
    // Row 5 does not exist, so the text goes where the cursor was left, just behind "at".
    win_puts_at(w, 5, 2, "!");
    EXPECT_EQ(text(1, 4, 1), "!") << "a position outside the buffer leaves the cursor";
    EXPECT_EQ(win_printf(w, "\r%03d|%s", 7, "x"), win_done);
    EXPECT_EQ(text(1, 0, 5), "007|x");
    int h;
    win_create(h, 1, 10);
    // The window is hidden, so the text reaches its buffer alone and the screen still has the
    // first window's line.
    win_puts(h, "quiet");
    EXPECT_EQ(text(0, 0, 5), "new  ");
    // Showing the window brings up what was written while it was hidden, together with the new
    // character.
    EXPECT_EQ(win_write(h, win_write_show, 0, 0, 0, 0, "!"), win_done);
    int rows, columns, cr, cc, options;
    win_get_state(h, rows, columns, cr, cc, options);
    EXPECT_NE(options & win_shown_flag, 0);
    EXPECT_EQ(text(0, 0, 6), "quiet!");
    EXPECT_EQ(win_write(h, 0, '|', 0, 0, 0, "ab|cd"), win_done);
    EXPECT_EQ(text(0, 6, 4), "ab  ") << "the terminator byte ends the text";
    EXPECT_EQ(win_write(h, win_write_raw, 0, 2, 0, 0, std::string("\0\0", 2).c_str()), win_done);
    // A null text is refused by status and not treated as an empty string.
    EXPECT_EQ(win_puts(h, nullptr), win_bad_parameter);
}

TEST_F(KernelTest, PrintfWritesLongTextInPieces) {
    int w;
    win_create(w, 4, 200);
    std::string long_text(600, 'p');
    // A marker inside the text: a piece lost or written twice would move it. With wrap on,
    // character 299 belongs at row 1, column 299 - 200 = 99.
    long_text[299] = 'Q';
    EXPECT_EQ(win_printf(w, "%s", long_text.c_str()), win_done);
    win_wrap_on(w);
    EXPECT_EQ(buffer_row(w, 0)[199], 'p');
    EXPECT_EQ(cursor(w), std::pair(0, 199)) << "no wrap: the last cell was overwritten";
    win_goto(w, 0, 0);
    win_printf(w, "%s", long_text.c_str());
    EXPECT_EQ(buffer_row(w, 1)[99], 'Q');
    // 600 characters fill exactly three rows of 200, and the cursor is already on the fourth, so
    // wrapping happens as soon as the last column is written.
    EXPECT_EQ(cursor(w), std::pair(3, 0));
}

}  // namespace
