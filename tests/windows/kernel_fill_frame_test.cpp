// Fills by area code, painting and clearing; frames, frame roles and titles.
#include "kernel_fixture.h"

namespace {

using kernel_test::KernelTest;

TEST_F(KernelTest, FillAreasRunInBufferOrderFromTheCursor) {
    struct Case { int area, count; const char* want[3]; };
    // The cursor is at (1, 2) in a window of 3 x 5. Count 0 fills the whole area; a larger one
    // counts from the area's start. To the end with 4 covers three cells of row 1 and one of row
    // 2, while 9 stops at the row's three cells. Code 7 fills the cursor row in this window.
    const Case cases[] = {
        {win_area_to_end, 0, {".....", "..###", "#####"}},
        {win_area_from_start, 0, {"#####", "###..", "....."}},
        {win_area_all, 0, {"#####", "#####", "#####"}},
        {win_area_to_row_end, 0, {".....", "..###", "....."}},
        {win_area_from_row_start, 0, {".....", "###..", "....."}},
        {win_area_row, 0, {".....", "#####", "....."}},
        {7, 0, {".....", "#####", "....."}},
        {win_area_to_end, 4, {".....", "..###", "#...."}},
        {win_area_from_start, 2, {"##...", ".....", "....."}},
        {win_area_to_row_end, 9, {".....", "..###", "....."}},
    };
    const int w = shown_window(3, 5, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " count " << c.count);
        // Resets every cell, so that marks from the previous case cannot pass for this one's
        // result.
        win_fill(w, '.', 2, 0, win_area_all);
        win_goto(w, 1, 2);
        EXPECT_EQ(win_fill(w, '#', 2, c.count, c.area), win_done);
        for (int r = 0; r < 3; ++r) {
            // Buffer and screen are checked separately, as a fill could change one and miss the
            // other.
            EXPECT_EQ(buffer_row(w, r), c.want[r]) << "row " << r;
            EXPECT_EQ(text(r, 0, 5), c.want[r]) << "screen row " << r;
        }
    }
    // Area codes end at 7 and roles at 15, so the first value beyond each is refused.
    EXPECT_EQ(win_fill(w, '#', 2, 0, 8), win_bad_parameter);
    EXPECT_EQ(win_fill(w, '#', 16, 0, 0), win_bad_parameter);
}

TEST_F(KernelTest, FillCharacterZeroWritesAttributesAndRoleAttributeZeroWritesCharacters) {
    const int w = shown_window(1, 6, 0, 0);
    win_puts(w, "keep");
    win_fill(w, 0, 0, 0, win_area_all);  // role 0 is 00h: black on black
    EXPECT_EQ(text(0, 0, 4), "keep");
    EXPECT_EQ(attr(0, 0), 0x00);
    win_set_role(w, 7, 0x4F);
    // A count of 2 over the whole area changes columns 0 and 1 regardless of the cursor; column 2
    // keeps the 00h from before.
    win_fill(w, 0, 7, 2, win_area_all);
    EXPECT_EQ(attr(0, 1), 0x4F);
    EXPECT_EQ(attr(0, 2), 0x00);
    win_fill(w, 'z', 13, 0, win_area_all);  // role 13 is 00h: characters only
    EXPECT_EQ(text(0, 0, 6), "zzzzzz");
    EXPECT_EQ(attr(0, 0), 0x4F);
    // Painting sets the attribute of role 1 in all cells and leaves the characters alone.
    win_paint(w, 1);
    EXPECT_EQ(attr(0, 5), 0x0E);
    EXPECT_EQ(text(0, 0, 6), "zzzzzz");
    // win_clear_eol works from the cursor, so columns 0-2 keep their characters.
    win_goto(w, 0, 3);
    win_clear_eol(w);
    EXPECT_EQ(text(0, 0, 6), "zzz   ");
    EXPECT_EQ(attr(0, 4), 0x0E);
    win_clear(w);
    EXPECT_EQ(text(0, 0, 6), "      ");
    EXPECT_EQ(attr(0, 0), 0x0E) << "clearing keeps attributes";
    EXPECT_EQ(cursor(w), std::pair(0, 0));
}

TEST_F(KernelTest, FrameStylesDrawAroundTheInteriorInTheFrameRole) {
    struct Case { int style; const char* top; const char* side; const char* bottom; };
    const Case cases[] = {
        {win_frame_single, "\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3", "\xC0\xC4\xC4\xC4\xC4\xD9"},
        {win_frame_double, "\xC9\xCD\xCD\xCD\xCD\xBB", "\xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"},
        {win_frame_char, "      ", " ", "      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The interior covers rows 5-6 and columns 10-13, which puts the frame's corners at (4, 9)
        // and (7, 14).
        const int w = shown_window(2, 4, 5, 10, c.style);
        EXPECT_EQ(text(4, 9, 6), c.top);
        EXPECT_EQ(text(5, 9, 1), c.side);
        EXPECT_EQ(text(6, 14, 1), c.side);
        EXPECT_EQ(text(7, 9, 6), c.bottom);
        EXPECT_EQ(attr(4, 9), 0x0E) << "frame role becomes 1";
        EXPECT_EQ(attr(7, 14), 0x0E);
        win_hide(w);
    }
    const int w = shown_window(2, 4, 5, 10, win_frame_char);
    // This fill takes the frame's cells instead of the interior and sets both their character and
    // their attribute, here that of role 9.
    EXPECT_EQ(win_fill(w, '*', 9, 0, win_area_frame), win_done);
    EXPECT_EQ(text(4, 9, 6), "******");
    EXPECT_EQ(text(6, 14, 1), "*");
    EXPECT_EQ(attr(7, 9), 0x0B);
    // Changing the role recolours the frame at once but keeps the stars from the fill.
    EXPECT_EQ(win_frame_role(w, 12), win_done);
    EXPECT_EQ(attr(4, 9), 0x83);
    EXPECT_EQ(text(4, 9, 1), "*");
}

TEST_F(KernelTest, ChangingTheFrameOfAShownWindow) {
    const int w = shown_window(2, 4, 0, 0);
    win_puts(w, "ab");
    // At (0, 0) there is no room for the top and left lines, so the interior moves to (1, 1) and
    // the status says so.
    EXPECT_EQ(win_frame(w, win_frame_single), win_adjusted) << "moved to (1,1) to make room";
    EXPECT_EQ(text(0, 0, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the \xB3 escape.
    EXPECT_EQ(text(1, 0, 3), "\xB3" "ab");
    win_frame(w, win_frame_double);
    EXPECT_EQ(text(0, 0, 1), "\xC9");
    EXPECT_EQ(text(3, 5, 1), "\xBC");
    // Taking the frame away clears its cells but does not move the window back: the text stays at
    // (1, 1).
    EXPECT_EQ(win_frame(w, win_frame_none), win_done);
    EXPECT_EQ(text(0, 0, 6), "      ");
    EXPECT_EQ(text(1, 0, 6), " ab   ");
    EXPECT_EQ(text(3, 0, 6), "      ");
    EXPECT_EQ(win_frame(w, 4), win_bad_parameter);
    int hidden;
    win_create(hidden, 1, 1);
    EXPECT_EQ(win_frame_role(hidden, 5), win_done) << "no frame: nothing to do";
}

TEST_F(KernelTest, TitlesGoIntoTheTopLineAndAreCutToFit) {
    int w;
    win_create(w, 2, 10);
    win_frame(w, win_frame_double);
    // The title gets a space on each side. In 10 columns " Hi " leaves six line characters; in the
    // narrow window's 3 columns just " Lo" fits.
    win_title(w, "Hi");
    win_place(w, 3, 3, 0, 0);
    win_show(w);
    EXPECT_EQ(text(2, 2, 12), "\xC9 Hi \xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(attr(2, 4), 0x0E);
    int narrow;
    win_create(narrow, 1, 3);
    win_frame(narrow, win_frame_single);
    win_title(narrow, "Long");
    win_place(narrow, 10, 10, 0, 0);
    win_show(narrow);
    EXPECT_EQ(text(9, 9, 5), "\xDA Lo\xBF");
    // The frame already drawn is left as it is; the text is kept for the next time one is built.
    win_title(w, "Later");
    EXPECT_EQ(text(2, 3, 4), " Hi ") << "a new title shows when the frame is next built";
    // Setting a frame style builds the frame anew and so picks up the title: 7 cells for " Later "
    // and 3 of line.
    win_frame(w, win_frame_single);
    EXPECT_EQ(text(2, 2, 12), "\xDA Later \xC4\xC4\xC4\xBF");
    // A null title removes the text. Hiding and showing the window is another way to have the
    // frame rebuilt, and it comes back as an unbroken line.
    win_title(w, nullptr);
    win_hide(w);
    win_show(w);
    EXPECT_EQ(text(2, 2, 12), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
}

}  // namespace
