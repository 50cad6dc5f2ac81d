// Window slots: start-up with its memory question, the status lines, slot windows and their refusals.
#include <string>

#include "utility_fixture.h"

namespace {

using Slots = UtilityWindows;

TEST_F(Slots, StatusLinesTakeTheFirstTwoSlots) {
    // The fixture has already created both status lines, so the next free slot is 2.
    EXPECT_EQ(windows::slot_counter, 2);
    int bottom = windows::status_window();
    int top = windows::slot_window(windows::top_line_slot);
    ASSERT_GT(bottom, 0);
    ASSERT_GT(top, 0);
    EXPECT_EQ(pt::screen_attr(0, 0), 0x02);   // top line painted in role 2 = (0, 2)
    EXPECT_EQ(pt::screen_attr(24, 0), 0x71);  // bottom line in (7, 1)
    win_puts(top, "T");
    // Text is written in the selected role, not in the one the row was painted with, so the
    // attribute changes from 0x02 to 0x20. The bottom line shows no such change because both of
    // its colours are (7, 1).
    EXPECT_EQ(pt::screen_attr(0, 0), 0x20);   // role 5 = (2, 0) selected
    win_puts(bottom, "B");
    EXPECT_EQ(pt::screen_attr(24, 0), 0x71);
}

TEST_F(Slots, ANewSlotWindowIsPaintedInRole2AndDoesNotWrap) {
    int slot = windows::slot_next();
    // The first colour pair is for the frame, (1, 14) giving 0x1E, and the second for the
    // interior, (4, 11) giving 0x4B.
    ASSERT_EQ(windows::form_window_create(slot, 3, 10, win_frame_single, 1, 14, 4, 11), 1);
    int w = windows::slot_window(slot);
    // The position is that of the interior. The frame lies one cell outside it, so its corner is
    // at (4, 4).
    EXPECT_EQ(windows::form_window_place(slot, 5, 5, 3, 10), win_done);
    EXPECT_EQ(pt::screen_attr(5, 5), 0x4B);
    EXPECT_EQ(pt::screen_attr(4, 4), 0x1E);  // the frame in role 1
    win_puts(w, "0123456789ABC");
    // Without wrapping the cursor stays in the last column, where 9, A, B and C overwrite each
    // other and C remains.
    EXPECT_EQ(pt::screen_text(5, 5, 10), "012345678C");
    EXPECT_EQ(pt::screen_text(6, 5, 3), "   ");
    int rows, columns, row, column, options;
    win_get_state(w, rows, columns, row, column, options);
    EXPECT_EQ(options & (win_opt_wrap | win_opt_corner_wrap), 0);
}

TEST_F(Slots, RefusalsAndTheirMessages) {
    struct Case {
        // The size limit is on bytes, two per cell: 1 x 16384 and 128 x 128 both make 32768, just
        // too many. A window with no rows gets the same message.
        int slot, rows, columns;
        const char* message;
    } cases[] = {
        {32, 1, 10, "Too many windows - Insufficient window data space."},
        {40, 1, 10, "Too many windows - Insufficient window data space."},
        {2, 1, 16384, "Total size of form too large."},
        {2, 128, 128, "Total size of form too large."},
        {2, 0, 10, "Total size of form too large."},
    };
    for (const Case& c : cases) {
        std::string shown;
        pt::on_key_read([&] {
            shown = status_text();
            pt::keys_push_text("x");  // typed after the keys waiting were discarded
        });
        EXPECT_EQ(windows::form_window_create(c.slot, c.rows, c.columns, 0, 0, 7, 0, 7), 0);
        EXPECT_EQ(shown.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(pt::keys_left(), 0u);
    }
    // 127 x 129 cells are 32766 bytes, the most a window may have.
    EXPECT_EQ(windows::form_window_create(2, 127, 129, 0, 0, 7, 0, 7), 1);
}

TEST_F(Slots, RunningOutOfWindowMemoryIsQuiet) {
    int made = 0;
    // Each window needs 20000 bytes for its cells alone, and the heap stays below 64 KB, so at
    // most three can fit and the later calls must return 0.
    for (int slot = 2; slot < windows::slot_count; ++slot)
        made += windows::form_window_create(slot, 100, 100, 0, 0, 7, 0, 7);
    EXPECT_GE(made, 2);
    EXPECT_LT(made, 30);
    EXPECT_EQ(pt::keys_left(), 0u);  // no message asked for a key
    int total, largest, blocks;
    win_memory_stats(total, largest, blocks);
    // What is left must be too small for one more window; the 512 bytes allow for what a window
    // needs besides its cells. A larger block would mean a request was refused without need.
    EXPECT_LT(largest, 100 * 100 * 2 + 512);
}

TEST_F(Slots, WinColourActsInColourModeOnly) {
    int slot = windows::slot_next();
    ASSERT_EQ(windows::form_window_create(slot, 1, 10, 0, 0, 7, 0, 7), 1);
    int w = windows::slot_window(slot);
    windows::form_window_place(slot, 3, 0, 1, 10);
    win_colour(w, 2, 4, 15);
    win_paint(w, 2);
    EXPECT_EQ(pt::screen_attr(3, 0), 0x4F);

    // Restarting discards all windows and slots, so the slot and window number must be fetched
    // again.
    start(7);
    slot = windows::slot_next();
    ASSERT_EQ(windows::form_window_create(slot, 1, 10, 0, 4, 15, 4, 15), 1);
    w = windows::slot_window(slot);
    windows::form_window_place(slot, 3, 0, 1, 10);
    win_colour(w, 2, 4, 15);
    win_paint(w, 2);
    // Neither the colours given at creation nor those given to win_colour() take effect in this
    // mode.
    EXPECT_EQ(pt::screen_attr(3, 0), 0x07);  // mode 7's default role 2
}

TEST_F(Slots, MenusTakeTheNextSlotWithoutChecks) {
    windows::menu_define(2, 4, 12, 3, 3, 1, 14, 1, 15, 7, 1);
    windows::menu_begin(2, "Title");
    // The index is the menu number and the value its slot; they are equal here only because the
    // status lines hold slots 0 and 1.
    EXPECT_EQ(windows::menu_table[2].slot, 2);
    EXPECT_EQ(windows::slot_counter, 3);
    // Setting the counter to the limit stands for a full table without creating the windows.
    windows::slot_counter = windows::slot_count;
    windows::menu_define(6, 4, 12, 3, 3, 1, 14, 1, 15, 7, 1);
    EXPECT_FALSE(windows::menu_add(6, "x"));  // no slot left: nothing happens
    EXPECT_EQ(windows::menu_table[6].slot, -1);
}

// Unlike the other fixture this one does not start the window system, so each test can prepare the
// state that win_startup() meets.
class Startup : public ::testing::Test {
protected:
    void TearDown() override {
        if (win_kernel_ready()) win_shutdown();
    }
    pt::Environment env_;
};

TEST_F(Startup, RefusedMemoryAsksWhetherToGoOn) {
    struct Case {
        const char* answer;
        // When true the refusal lasts, so even the answer "Y" ends in failure. When false, "y"
        // lets start-up succeed.
        bool refuse_always;
        int result;
    } cases[] = {{"n", false, 1}, {"q", false, 1}, {"y", false, 0}, {"Y", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        platform::video_set_mode(3);
        pt::memory_refuse(1, c.refuse_always);
        pt::keys_push_text(c.answer);
        std::string asked;
        pt::on_key_read([&] { asked = pt::screen_dump(); });
        EXPECT_EQ(win_startup(), c.result);
        EXPECT_NE(asked.find("Unable to allocate 64992 bytes of Window memory. Continue(Y/N)>"),
                  std::string::npos)
            << asked;
        EXPECT_EQ(pt::keys_left(), 0u);
        EXPECT_EQ(win_kernel_ready(), c.result == 0);
        // The next case must begin with the kernel down, and the line below lifts the refusal so
        // that it does not carry over.
        if (win_kernel_ready()) win_shutdown();
        pt::memory_refuse(0);
    }
}

TEST_F(Startup, ResetsTheSlotAndMenuTables) {
    // Stale values are planted first, because tables that were already clean would prove nothing.
    windows::slot_table[5].window = 9;
    windows::menu_table[3].slot = 4;
    windows::menu_table[3].item_count = 7;
    ASSERT_EQ(win_startup(), 0);
    EXPECT_EQ(windows::slot_table[5].window, -1);
    EXPECT_EQ(windows::slot_table[5].linked[0], -1);
    EXPECT_EQ(windows::menu_table[3].slot, -1);
    EXPECT_EQ(windows::menu_table[3].item_count, 0);
    // It is 0 and not 2 because win_startup() does not create the status lines.
    EXPECT_EQ(windows::slot_counter, 0);
}

}  // namespace
