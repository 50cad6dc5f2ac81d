// Showing, hiding, stacking, fitting and the screen output of the window kernel.
#include "kernel_fixture.h"

namespace {

using kernel_test::KernelTest;

TEST_F(KernelTest, NewWindowShowsSpacesInRoleTwoAndTheRestIsBackground) {
    // The arguments are rows, columns, row and column, so this window covers screen rows 3-4 and
    // columns 10-14. The checks at (3, 9) and (24, 79) therefore fall on the background.
    const int w = shown_window(2, 5, 3, 10);
    win_puts(w, "ab");
    EXPECT_EQ(text(3, 10, 5), "ab   ");
    EXPECT_EQ(attr(3, 10), 0x06) << "text written before win_use_role keeps the role-2 attribute";
    EXPECT_EQ(attr(4, 14), 0x06);
    EXPECT_EQ(text(3, 9, 1), " ");
    EXPECT_EQ(attr(3, 9), 0x06) << "background is role 2 of the default table";
    EXPECT_EQ(attr(24, 79), 0x06);
}

TEST(KernelModes, DefaultRoleTablesFollowTheVideoMode) {
    struct Case { int mode; uint8_t role1, role2, role9, role12; };
    for (const Case c : {Case{3, 0x0E, 0x06, 0x0B, 0x83}, Case{2, 0x0F, 0x07, 0x0F, 0x87},
                         Case{7, 0x0F, 0x07, 0x09, 0x81}}) {
        // Every mode needs a new environment and a new kernel, since the role tables are chosen
        // from the video mode found when the kernel starts.
        platform::testing::Environment env;
        platform::video_set_mode(c.mode);
        ASSERT_NE(win_kernel_init(kernel_test::window_memory), nullptr);
        EXPECT_EQ(win_video_mode(), c.mode);
        int w;
        ASSERT_EQ(win_create(w, 1, 4), win_done);
        win_show(w);
        for (auto [role, want] : {std::pair{1, c.role1}, {2, c.role2}, {9, c.role9}, {12, c.role12}}) {
            win_goto(w, 0, 0);
            // Character 0 with a count of 1 changes just the attribute of the first cell, which
            // makes the role's default value readable on the screen. The goto before it brings the
            // area back to that cell for each role.
            win_fill(w, 0, role, 1, win_area_to_end);
            EXPECT_EQ(platform::testing::screen_attr(0, 0), want) << "mode " << c.mode << " role " << role;
        }
        // This is a plain TEST without the kernel fixture, so the kernel must be released by hand
        // before the next mode starts it again.
        win_kernel_release();
    }
}

TEST(KernelModes, StartRefusesGraphicsModesAndNeedsRoomForTheScreen) {
    platform::testing::Environment env;
    std::vector<uint8_t> memory(kernel_test::window_memory);
    for (int mode : {4, 5, 6, 8}) EXPECT_EQ(win_kernel_start(memory.data(), memory.size(), mode), win_bad_parameter);
    // A text screen of 80 x 25 cells at two bytes each takes 4000 bytes, so 3000 cannot hold even
    // one copy.
    EXPECT_EQ(win_kernel_start(memory.data(), 3000, 3), win_no_memory);
    int w;
    // After the refused starts the kernel counts as not started, and calls say so instead of
    // working on half-built state.
    EXPECT_EQ(win_create(w, 1, 1), win_not_initialised);
    EXPECT_EQ(win_update_on(), win_not_initialised);
    // The same memory block is good for a later start, and a successful start also switches the
    // video mode to the one asked for.
    EXPECT_EQ(win_kernel_start(memory.data(), memory.size(), 7), win_done);
    EXPECT_EQ(platform::video_mode(), 7);
    win_kernel_release();
    // Makes the next memory request fail, to show that win_kernel_init passes the failure on as
    // null and leaves the kernel not ready.
    platform::testing::memory_refuse(1);
    EXPECT_EQ(win_kernel_init(kernel_test::window_memory), nullptr);
    EXPECT_FALSE(win_kernel_ready());
}

TEST_F(KernelTest, StackingFollowsLevelsThenShowingOrder) {
    // All three windows in this test cover exactly the same cells, so one character at (5, 5)
    // tells which is on top.
    const int a = shown_window(3, 10, 5, 5);
    win_puts(a, "AAAAAAAAAA");
    const int b = shown_window(3, 10, 5, 5);
    win_puts(b, "BBBBBBBBBB");
    EXPECT_EQ(text(5, 5, 1), "B") << "same level: the later one is on top";
    win_show(a);
    EXPECT_EQ(text(5, 5, 1), "A") << "showing again brings it up";
    win_set_level(b, 255);
    EXPECT_EQ(text(5, 5, 1), "B") << "raising the level restacks a shown window";
    const int c = shown_window(3, 10, 5, 5);
    win_puts(c, "CCCCCCCCCC");
    EXPECT_EQ(text(5, 5, 1), "B") << "level 255 stays above a later window of level 128";
    // Level 1 puts b below both windows of level 128; of those, c was shown last and so comes out
    // on top.
    win_set_level(b, 1);
    EXPECT_EQ(text(5, 5, 1), "C");
    int level = 0;
    EXPECT_EQ(win_get_level(b, level), win_done);
    EXPECT_EQ(level, 1);
    // Levels run from 1 to 255, so both neighbours of that range are refused.
    EXPECT_EQ(win_set_level(b, 0), win_bad_parameter);
    EXPECT_EQ(win_set_level(b, 256), win_bad_parameter);
    int top;
    // win_at answers for a screen cell with the topmost window there. Row 20 lies outside all the
    // windows, which has its own status rather than a window number.
    EXPECT_EQ(win_at(5, 5, top), win_done);
    EXPECT_EQ(top, c);
    EXPECT_EQ(win_at(20, 5, top), win_nothing_there);
}

TEST_F(KernelTest, HidingRestoresExactlyWhatLayBeneath) {
    struct Case { int frame; int row, column; bool over_others; };
    for (const Case c : {Case{win_frame_none, 4, 4, false}, Case{win_frame_double, 4, 4, false},
                         Case{win_frame_none, 6, 12, true}, Case{win_frame_single, 6, 12, true},
                         Case{win_frame_char, 2, 30, true}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " at " << c.row << "," << c.column);
        // The kernel is restarted for each case so that windows left from the previous one are
        // gone and the starting screen is known.
        win_kernel_release();
        ASSERT_NE(win_kernel_init(kernel_test::window_memory), nullptr);
        win_update_on();
        if (c.over_others) {
            const int x = shown_window(8, 30, 3, 3, win_frame_double);
            win_puts(x, "lower window x\r\nsecond line");
            const int y = shown_window(6, 20, 8, 20, win_frame_single);
            win_set_role(y, 5, 0x1F);
            win_use_role(y, 5);
            win_puts(y, "lower window y");
            const int z = shown_window(1, 80, 0, 0);
            win_puts(z, "top line");
        }
        // The copy is taken after the lower windows are drawn, since hiding must bring back their
        // text and frames and not merely the background.
        const std::string before = video_copy();
        const int w = shown_window(7, 25, c.row, c.column, c.frame);
        win_set_role(w, 3, 0x4E);
        win_use_role(w, 3);
        win_puts(w, "covering\r\nall of it");
        // Guards against an empty test: if the window had never been drawn, the comparison after
        // hiding would pass for no reason.
        EXPECT_NE(video_copy(), before);
        win_hide(w);
        EXPECT_EQ(video_copy(), before) << platform::testing::screen_dump();
    }
}

TEST_F(KernelTest, FittingReducesPositionOrViewAndReportsIt) {
    struct Case {
        int rows, columns, row, column, frame;
        int want_row, want_column, want_view_rows, want_view_columns, want_status;
    };
    // The screen has 25 x 80 cells and a frame needs one more on each side. Size is cut first,
    // then the position moves: 5 x 10 at (22, 75) goes to 25 - 5 = 20 and 80 - 10 = 70, or to (19,
    // 69) with a frame. Thirty framed rows leave 23 in view, starting at row 1.
    const Case cases[] = {
        {5, 10, 3, 4, win_frame_none, 3, 4, 5, 10, win_done},
        {30, 10, 0, 0, win_frame_none, 0, 0, 25, 10, win_adjusted},
        {30, 10, 0, 0, win_frame_double, 1, 1, 23, 10, win_adjusted},
        {5, 10, 0, 0, win_frame_single, 1, 1, 5, 10, win_adjusted},
        {5, 10, 22, 75, win_frame_none, 20, 70, 5, 10, win_adjusted},
        {5, 10, 22, 75, win_frame_single, 19, 69, 5, 10, win_adjusted},
        {10, 100, 2, 3, win_frame_none, 2, 0, 10, 80, win_adjusted},
        {23, 78, 1, 1, win_frame_double, 1, 1, 23, 78, win_done},
        {1, 80, 24, 0, win_frame_none, 24, 0, 1, 80, win_done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << " at " << c.row << "," << c.column
                                        << " frame " << c.frame);
        int w;
        ASSERT_EQ(win_create(w, c.rows, c.columns), win_done);
        win_frame(w, c.frame);
        // View sizes of 0 ask for the whole window, so any smaller view read back below comes from
        // the fitting.
        win_place(w, c.row, c.column, 0, 0);
        // The window is still hidden when it is placed, so the fitting is reported by win_show.
        EXPECT_EQ(win_show(w), c.want_status);
        int sr, sc, orow, ocol, vr, vc;
        win_get_place(w, sr, sc, orow, ocol, vr, vc);
        EXPECT_EQ(sr, c.want_row);
        EXPECT_EQ(sc, c.want_column);
        EXPECT_EQ(vr, c.want_view_rows);
        EXPECT_EQ(vc, c.want_view_columns);
        win_hide(w);
    }
}

TEST_F(KernelTest, PlaceMovesAShownWindowAndKeepsUnchangedValues) {
    const int w = shown_window(4, 6, 2, 2);
    win_puts(w, "moved");
    // 0xFF keeps the current column 2. The view is cut to 2 rows, while 0 for its columns leaves
    // all 6.
    EXPECT_EQ(win_place(w, 10, 0xFF, 2, 0), win_done);
    EXPECT_EQ(text(2, 2, 5), "     ");
    EXPECT_EQ(text(10, 2, 5), "moved");
    int sr, sc, orow, ocol, vr, vc;
    win_get_place(w, sr, sc, orow, ocol, vr, vc);
    EXPECT_EQ(std::vector<int>({sr, sc, vr, vc}), std::vector<int>({10, 2, 2, 6}));
    // Row 30 lies below the screen but is merely moved up to fit, with a status that says so; 300
    // is rejected outright.
    EXPECT_EQ(win_place(w, 30, 0xFF, 0, 0), win_adjusted);
    EXPECT_EQ(win_place(w, 300, 0, 0, 0), win_bad_parameter);
}

TEST_F(KernelTest, UpdateOffHoldsBackAllOutputUntilUpdateOn) {
    const int a = shown_window(2, 10, 1, 1);
    const std::string before = video_copy();
    win_update_off();
    // The text has 11 characters for 10 columns. The cursor stays on the last column, so the final
    // k overwrites the r there and the row reads "hidden wok".
    win_puts(a, "hidden work");
    const int b = shown_window(2, 10, 5, 5);
    win_puts(b, "second");
    // Hiding and showing are held back too, not just writing; the buffers and the stacking still
    // change and appear together at win_update_on.
    win_hide(a);
    win_show(a);
    EXPECT_EQ(video_copy(), before);
    EXPECT_EQ(win_update_on(), win_done);
    EXPECT_EQ(text(1, 1, 10), "hidden wok");
    EXPECT_EQ(text(5, 5, 6), "second");
}

TEST_F(KernelTest, HoldKeepsWritesOffTheScreenUntilRefresh) {
    const int w = shown_window(1, 10, 0, 0);
    win_hold(w);
    win_puts(w, "held");
    // The fill starts at the cursor, which the text left at column 4, so its two cells follow
    // "held" directly.
    win_fill(w, 'x', 2, 2, win_area_to_end);
    EXPECT_EQ(text(0, 0, 4), "    ");
    // Ending the hold affects later writes; what was written meanwhile needs win_refresh to
    // appear.
    win_release(w);
    EXPECT_EQ(text(0, 0, 4), "    ") << "release alone does not draw";
    win_refresh(w);
    EXPECT_EQ(text(0, 0, 6), "heldxx");
    int hidden;
    win_create(hidden, 1, 1);
    // The window exists but is not shown, and win_refresh reports that with the same status as a
    // missing window.
    EXPECT_EQ(win_refresh(hidden), win_no_window);
}

TEST_F(KernelTest, RowWiseRedrawDrawsOnlyWhenAWriteCompletesARow) {
    const int w = shown_window(3, 10, 0, 0);
    win_row_redraw(w, true);
    win_puts(w, "part");
    EXPECT_EQ(text(0, 0, 4), "    ");
    // The line end completes the row, and the whole row is then drawn, including the "part"
    // written earlier.
    win_puts(w, " done\r\n");
    EXPECT_EQ(text(0, 0, 9), "part done");
    win_row_redraw(w, false);
    win_puts(w, "now");
    EXPECT_EQ(text(1, 0, 3), "now");
}

TEST_F(KernelTest, RowWiseWindowKeepsItsChangesButStaysOnTopInOtherRedraws) {
    const int lower = shown_window(5, 20, 0, 0);
    const int r = shown_window(3, 10, 1, 5);
    win_row_redraw(r, true);
    // This goes into the buffer without reaching the screen, as the row is not finished.
    win_puts(r, "part");
    // The lower window's write redraws screen row 1, where r covers columns 5-14. That redraw
    // takes r's cells from its buffer, so "part" appears now although r has not completed its row.
    win_puts_at(lower, 1, 0, std::string(20, 'L').c_str());
    win_puts_at(lower, 2, 0, std::string(20, 'M').c_str());
    EXPECT_EQ(text(1, 0, 20), "LLLLLpart      LLLLL")
        << "the row-wise window covers what the lower one wrote, as its row now stands";
    EXPECT_EQ(text(2, 0, 20), "MMMMM" + std::string(10, ' ') + "MMMMM");
    win_goto(r, 1, 0);
    win_puts(r, "wait");
    // Screen row 4 lies below r, which covers rows 1-3, so this redraw does not touch the row
    // holding "wait".
    win_puts_at(lower, 4, 0, "below");
    EXPECT_EQ(text(2, 5, 4), "    ") << "its unfinished row waits for its own redraw";
    win_puts(r, "\r\n");
    EXPECT_EQ(text(2, 5, 4), "wait");
    // Hiding the lower window must redraw the area beneath r as well, and r's text has to come
    // through unchanged.
    win_hide(lower);
    EXPECT_EQ(text(2, 0, 9), "     wait");
}

TEST_F(KernelTest, OnlyWinShowKeepsTheViewOrigin) {
    int w;
    win_create(w, 40, 10);
    win_place(w, 2, 2, 5, 0);
    win_show(w);
    // Row 30 in a view of 5 rows needs origin 30 - 4 = 26. Going back to row 27 stays inside rows
    // 26-30 and so does not scroll. That leaves a cursor for which a kept origin (26) and a newly
    // worked out one (23) differ.
    win_goto(w, 30, 0);
    win_goto(w, 27, 0);
    auto origin = [&] {
        int sr, sc, orow, ocol, vr, vc;
        win_get_place(w, sr, sc, orow, ocol, vr, vc);
        return orow;
    };
    ASSERT_EQ(origin(), 26);
    win_hide(w);
    win_place(w, 3, 3, 0, 0);
    win_show(w);
    EXPECT_EQ(origin(), 26) << "a hidden window keeps its origin when placed, and win_show keeps it";
    // From origin 0 the view scrolls just far enough to show row 27 at the bottom: 27 - 4 = 23.
    win_place(w, 4, 4, 0, 0);
    EXPECT_EQ(origin(), 23) << "placing a shown window shows it from (0,0); follow brings the cursor in";
    win_frame(w, win_frame_single);
    // Row 24 is already visible, so the origin stays at 23. If removing the frame kept it, the
    // result would be 23; starting again from 0 gives 24 - 4 = 20.
    win_goto(w, 24, 0);
    win_frame(w, win_frame_none);
    EXPECT_EQ(origin(), 20) << "removing the frame shows it again from (0,0)";
}

TEST_F(KernelTest, FollowScrollsTheViewToTheCursor) {
    int w;
    win_create(w, 50, 20);
    for (int i = 0; i < 50; ++i) win_printf(w, "%sline %d", i ? "\r\n" : "", i);
    win_goto(w, 0, 0);
    win_place(w, 2, 2, 5, 10);
    win_show(w);
    win_cursor_type(w, win_cursor_underline);
    EXPECT_EQ(text(2, 2, 7), "line 0 ");
    win_goto(w, 30, 0);
    EXPECT_EQ(text(2, 2, 7), "line 26") << "cursor row at the bottom of the view";
    EXPECT_EQ(text(6, 2, 7), "line 30");
    int row, column;
    platform::video_get_cursor(row, column);
    // The hardware cursor is in screen coordinates: window row 2 plus 30 - 26 = 4 gives 6, and the
    // column stays 2.
    EXPECT_EQ(std::pair(row, column), std::pair(6, 2));
    // Both directions scroll at once. Row 10 lies above origin 26 and becomes the top row; column
    // 15 in a view 10 wide needs column origin 15 - 9 = 6.
    win_goto(w, 10, 15);
    EXPECT_EQ(text(2, 2, 10), "0         ") << "view moved right to column 6 of \"line 10\"";
    win_goto(w, 10, 0);
    EXPECT_EQ(text(2, 2, 7), "line 10") << "cursor above the origin: it becomes the top row";
    // Without following, the cursor still moves in the buffer but the view stays put. It is then
    // outside the visible part, and the hardware cursor has to be hidden.
    win_follow_off(w);
    win_goto(w, 40, 0);
    EXPECT_EQ(text(2, 2, 7), "line 10");
    EXPECT_EQ(platform::video_cursor_shape(), platform::cursor_hidden) << "cursor outside the view";
}

TEST_F(KernelTest, HardwareCursorFollowsTheTopWindow) {
    const int a = shown_window(3, 10, 2, 2);
    win_cursor_type(a, win_cursor_block);
    win_goto(a, 1, 4);
    int row, column;
    platform::video_get_cursor(row, column);
    // The window stands at (2, 2), so its cursor (1, 4) is screen position (3, 6).
    EXPECT_EQ(std::pair(row, column), std::pair(3, 6));
    EXPECT_EQ(platform::video_cursor_shape(), 0x011F);
    const int b = shown_window(1, 5, 10, 10);
    EXPECT_EQ(platform::video_cursor_shape(), platform::cursor_hidden) << "new windows hide the cursor";
    // The custom type takes the shape from the extra argument and passes it through unchanged.
    win_cursor_type(b, win_cursor_custom, 0x0304);
    EXPECT_EQ(platform::video_cursor_shape(), 0x0304);
    win_cursor_type(b, win_cursor_underline);
    EXPECT_EQ(platform::video_cursor_shape(), 0x0607);
    EXPECT_EQ(win_cursor_type(b, 7), win_bad_parameter);
    // Each window keeps its own cursor type, so hiding the top one brings back the block of the
    // window below.
    win_hide(b);
    EXPECT_EQ(platform::video_cursor_shape(), 0x011F);
}

TEST_F(KernelTest, RedrawAllLeavesOnlyTheBackgroundAndAnUnderlineCursorAtHome) {
    const int w = shown_window(5, 30, 3, 3, win_frame_double);
    win_puts(w, "something");
    // The window is still shown when this is called; its text and frame go from the screen all the
    // same. Cell (4, 4) below lies inside it and must have the background attribute again.
    win_redraw_all();
    for (int r = 0; r < 25; ++r) EXPECT_EQ(platform::testing::screen_row_text(r), std::string(80, ' '));
    EXPECT_EQ(attr(4, 4), 0x06);
    int row, column;
    platform::video_get_cursor(row, column);
    EXPECT_EQ(std::pair(row, column), std::pair(0, 0));
    EXPECT_EQ(platform::video_cursor_shape(), 0x0607);
}

TEST_F(KernelTest, CallsBeforeStartAndOnMissingWindowsFail) {
    win_kernel_release();
    // Starts at a value other than 0 so that the check shows win_create clearing the number when
    // it fails.
    int w = 7;
    EXPECT_EQ(win_create(w, 1, 1), win_not_initialised);
    EXPECT_EQ(w, 0);
    // Window 1 does not exist either, but the missing kernel is reported first.
    EXPECT_EQ(win_puts(1, "x"), win_not_initialised);
    EXPECT_EQ(win_show(1), win_not_initialised);
    ASSERT_NE(win_kernel_init(kernel_test::window_memory), nullptr);
    // No window was created since the restart, so 1 and 255 are as unknown as the values 0, -1 and
    // 256, and all give the same status.
    for (int bad : {0, 1, 255, -1, 256}) {
        EXPECT_EQ(win_show(bad), win_no_window);
        EXPECT_EQ(win_puts(bad, "x"), win_no_window);
        EXPECT_EQ(win_goto(bad, 0, 0), win_no_window);
    }
}

}  // namespace
