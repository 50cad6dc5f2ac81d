// Creation limits, window memory, queries and win_delete_rows.
#include <vector>

#include "kernel_fixture.h"

namespace {

using kernel_test::KernelTest;

// Checks the kernel's limits and bookkeeping through the statuses and values its calls return.
// Most sizes are chosen against the 64992 bytes of window memory at two bytes a cell, so changing
// window_memory means working them out again. Because the fixture restarts the kernel for each
// test, window numbers begin at 1 and the free memory begins as one block. The memory tests
// compare win_memory_stats before and after a refusal, while the others set a window up and read
// its state, place or rows back.
TEST_F(KernelTest, CreationLimits) {
    struct Case { int rows, columns, status; };
    // 200 x 200 takes 80000 bytes and 181 x 181 takes 65522, both above 64992, whereas 255 x 100
    // takes 51000 and fits beside the 1 x 1 window made before it.
    for (const Case c : {Case{200, 200, win_no_memory}, Case{128, 256, win_bad_parameter},
                         Case{0, 5, win_bad_parameter}, Case{5, 0, win_bad_parameter},
                         Case{181, 181, win_no_memory},  // below 32768 cells but more than the memory
                         Case{1, 1, win_done}, Case{255, 100, win_done}}) {
        // Starting from -1 proves that a refusal really stores 0 instead of leaving the number
        // alone.
        int w = -1;
        EXPECT_EQ(win_create(w, c.rows, c.columns), c.status) << c.rows << "x" << c.columns;
        EXPECT_EQ(w != 0, c.status == win_done);
    }
}

TEST_F(KernelTest, The256thWindowIsRefused) {
    std::vector<int> numbers;
    // One-cell windows are small enough for 255 of them to fit in the memory together.
    for (int i = 0; i < 255; ++i) {
        int w;
        ASSERT_EQ(win_create(w, 1, 1), win_done) << "window " << i + 1;
        numbers.push_back(w);
    }
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 255);
    int w = -1;
    EXPECT_EQ(win_create(w, 1, 1), win_no_memory);
    EXPECT_EQ(w, 0);
    win_show(numbers[100]);
    EXPECT_EQ(win_puts(numbers[100], "x"), win_done) << "existing windows keep working";
}

TEST_F(KernelTest, ExhaustedMemoryRefusesWindowsWithoutLosingAny) {
    int total, largest, blocks;
    ASSERT_EQ(win_memory_stats(total, largest, blocks), win_done);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(total, largest);
    EXPECT_GT(total, 60000);
    int a, b, c;
    ASSERT_EQ(win_create(a, 100, 150), win_done);  // 30000 bytes of buffer each
    ASSERT_EQ(win_create(b, 100, 150), win_done);
    int total2, largest2, blocks2;
    win_memory_stats(total2, largest2, blocks2);
    // Two buffers take 60000 of the 64992 bytes, so less than 4992 can remain and a third cannot
    // fit.
    EXPECT_LT(largest2, 30000);
    EXPECT_EQ(win_create(c, 100, 150), win_no_memory);
    EXPECT_EQ(c, 0);
    int total3, largest3, blocks3;
    win_memory_stats(total3, largest3, blocks3);
    EXPECT_EQ(std::vector<int>({total3, largest3, blocks3}), std::vector<int>({total2, largest2, blocks2}))
        << "a refused creation gives back what it took";
    // Fill what is left; the refusal that ends the loop leaks nothing either.
    int small;
    while (win_create(small, 10, 10) == win_done) {
    }
    win_memory_stats(total2, largest2, blocks2);
    EXPECT_EQ(win_create(small, 10, 10), win_no_memory);
    win_memory_stats(total3, largest3, blocks3);
    EXPECT_EQ(std::vector<int>({total3, largest3, blocks3}), std::vector<int>({total2, largest2, blocks2}));
    // 100 x 150 is larger than the 25 x 80 screen, so showing it has to cut the view down.
    EXPECT_EQ(win_show(a), win_adjusted) << "the windows made before still work";
}

TEST_F(KernelTest, FramedWindowWithoutRoomForItsFrameIsShownWithoutIt) {
    int big;
    ASSERT_EQ(win_create(big, 100, 150), win_done);
    // Reusing the variable drops the first number but not the window, which goes on holding its
    // memory. The two buffers take 48000 bytes and shorten the filling below.
    ASSERT_EQ(win_create(big, 60, 150), win_done);
    int w;
    ASSERT_EQ(win_create(w, 3, 78), win_done);
    win_frame(w, win_frame_double);
    int filler;
    while (true) {
        int total, largest, blocks;
        win_memory_stats(total, largest, blocks);
        // The frame of a 78-column view needs two rows of 80 cells and one side cell, 160 + 160 +
        // 2 = 322 bytes, so it cannot be had once the largest block is below 200.
        if (largest < 200) break;
        // Large steps of 400 bytes come first, then small ones of 80, so that the buffer and
        // whatever else a window takes still fit each time.
        ASSERT_EQ(win_create(filler, 1, largest > 600 ? 200 : 40), win_done);
    }
    win_place(w, 5, 1, 0, 0);
    // The status reports the missing frame, yet the window is on the screen. A frame would have
    // started at row 4, column 0, where the last check finds blanks.
    EXPECT_EQ(win_show(w), win_no_memory);
    win_puts(w, "still shown");
    EXPECT_EQ(text(5, 1, 11), "still shown");
    EXPECT_EQ(text(4, 0, 3), "   ");
}

TEST_F(KernelTest, GotoAcceptsZeroAndRefusesPositionsOutsideTheBuffer) {
    int one;
    win_create(one, 1, 10);
    struct Case { int row, column, status; };
    for (const Case c : {Case{0, 0, win_done}, Case{0, 9, win_done}, Case{1, 0, win_bad_parameter},
                         Case{0, 10, win_bad_parameter}, Case{-1, 0, win_bad_parameter}}) {
        EXPECT_EQ(win_goto(one, c.row, c.column), c.status) << c.row << "," << c.column;
    }
    // The cursor is still where the last accepted call put it, so refused positions do not move
    // it.
    EXPECT_EQ(cursor(one), std::pair(0, 9));
}

TEST_F(KernelTest, StateAndPlaceQueries) {
    int w;
    win_create(w, 7, 30);
    int rows, columns, cr, cc, options;
    ASSERT_EQ(win_get_state(w, rows, columns, cr, cc, options), win_done);
    // A new window has its cursor at the top-left, and following the cursor is its one option.
    EXPECT_EQ(std::vector<int>({rows, columns, cr, cc, options}), std::vector<int>({7, 30, 0, 0, win_opt_follow}));
    win_wrap_on(w);
    win_corner_wrap_on(w);
    win_hold(w);
    win_goto(w, 3, 4);
    win_place(w, 2, 5, 4, 20);
    win_show(w);
    win_get_state(w, rows, columns, cr, cc, options);
    EXPECT_EQ(options, win_opt_follow | win_opt_wrap | win_opt_corner_wrap | win_opt_hold | win_shown_flag);
    EXPECT_EQ(std::pair(cr, cc), std::pair(3, 4));
    win_release(w);
    win_follow_off(w);
    win_wrap_off(w);
    win_corner_wrap_off(w);
    win_get_state(w, rows, columns, cr, cc, options);
    EXPECT_EQ(options, win_shown_flag);
    int sr, sc, orow, ocol, vr, vc;
    win_get_place(w, sr, sc, orow, ocol, vr, vc);
    // The origin stays at 0, 0 because the cursor at (3, 4) already lies inside a 4 x 20 view
    // starting there.
    EXPECT_EQ(std::vector<int>({sr, sc, orow, ocol, vr, vc}), std::vector<int>({2, 5, 0, 0, 4, 20}));
}

TEST_F(KernelTest, ReadRowGivesCharactersAndTheFirstCell) {
    int w;
    win_create(w, 3, 5);
    win_set_role(w, 3, 0x4A);
    win_use_role(w, 3);
    win_puts_at(w, 2, 0, "hello");
    // Room for exactly the five columns: win_read_row adds no terminating zero, so callers must
    // carry the length themselves.
    char row[5];
    uint16_t first = 0;
    EXPECT_EQ(win_read_row(w, 2, row, &first), win_done);
    EXPECT_EQ(std::string(row, 5), "hello");
    // The attribute is the high byte and the character the low one: 0x4A and 'h' (0x68) give
    // 0x4A68.
    EXPECT_EQ(first, 0x4A00 | 'h');
    EXPECT_EQ(win_read_row(w, 3, row), win_bad_parameter);
}

TEST_F(KernelTest, DeleteRowsClosesAGapAndStaysInsideTheBuffer) {
    const int w = shown_window(5, 4, 0, 0);
    for (int r = 0; r < 5; ++r) win_puts_at(w, r, 0, std::string(4, static_cast<char>('a' + r)).c_str());
    EXPECT_EQ(win_delete_rows(w, 1, 3, 4, 1), win_done);
    EXPECT_EQ(text(1, 0, 4), "bbbb") << "nothing is redrawn";
    // Deleting changes the buffer alone; this call brings the screen up to date.
    win_update_on();
    // Row 3 becomes "eddd" because the move takes one cell more than the rows it closes up: 2 x 4
    // + 1 = 9 cells from the start of row 2 go one row up. The ninth is the first e of row 4, and
    // three d's stay behind it.
    const char* want[] = {"aaaa", "cccc", "dddd", "eddd", "eeee"};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(text(r, 0, 4), want[r]) << "row " << r;
    // The last item of a full list: the move would run one cell past the buffer.
    EXPECT_EQ(win_delete_rows(w, 1, 4, 4, 1), win_done);
    win_update_on();
    EXPECT_EQ(text(3, 0, 4), "eeee");
    EXPECT_EQ(text(4, 0, 4), "eeee");
    // Here no row is left to move up, and in the next call the range runs backwards.
    EXPECT_EQ(win_delete_rows(w, 4, 4, 4, 1), win_bad_parameter);
    EXPECT_EQ(win_delete_rows(w, 2, 1, 4, 1), win_bad_parameter);
}

// Every window and menu the utility builds at start-up fits in the window memory, each with the
// margin the slot layer asks for (rows x columns x 2 + 512 in the largest block), and the
// framed ones can then be shown.
TEST_F(KernelTest, TheUtilityStartUpWindowsFitInTheWindowMemory) {
    struct Window { const char* name; int rows, columns, frame; const char* title; };
    // The buffers alone add up to 57282 of the 64992 bytes, so one more large entry would not fit.
    // Order matters too, as the margin is checked before each creation.
    const Window windows[] = {
        {"bottom status line", 1, 80, 0, nullptr}, {"top line", 1, 80, 0, nullptr},
        {"menu 0", 9, 32, 2, nullptr},              {"menu 1", 17, 20, 1, nullptr},
        {"menu 3", 101, 33, 2, "Available Printers"}, {"menu 4", 9, 48, 1, nullptr},
        {"main window", 21, 78, 2, nullptr},        {"escape code window", 61, 250, 2, " Change Escape Codes "},
        {"redefinition window", 120, 60, 2, " Redefine Characters "},
    };
    std::vector<int> numbers;
    for (const Window& win : windows) {
        int total, largest, blocks;
        win_memory_stats(total, largest, blocks);
        EXPECT_GE(largest, win.rows * win.columns * 2 + 512) << win.name;
        int w;
        ASSERT_EQ(win_create(w, win.rows, win.columns), win_done) << win.name;
        win_frame(w, win.frame);
        if (win.title != nullptr) {
            ASSERT_EQ(win_title(w, win.title), win_done) << win.name;
        }
        numbers.push_back(w);
    }
    int total, largest, blocks;
    win_memory_stats(total, largest, blocks);
    EXPECT_GT(total, 1000) << "room left for the frames of shown windows";
    // The screens show the main window with a menu or one of the large windows over it.
    win_place(numbers[0], 24, 0, 0, 0);
    // An interior of 21 x 78 at (2, 1) puts its frame on rows 1 to 23 and columns 0 to 79, just
    // between the top line and the status line at row 24.
    win_place(numbers[6], 2, 1, 0, 0);
    // These indexes are positions in the table, not menu numbers: 4 is the entry named "menu 3".
    win_place(numbers[2], 8, 22, 9, 32);
    win_place(numbers[7], 3, 2, 19, 76);
    win_place(numbers[4], 10, 23, 10, 33);
    // The six stay shown together, so memory for their frames must be available at the same time.
    for (int i : {0, 1, 6, 2, 7, 4}) EXPECT_LE(win_show(numbers[i]), win_adjusted) << windows[i].name;
}

}  // namespace
