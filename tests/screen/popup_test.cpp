// Pop-up windows: frames, titles, clipping, show/hide round trips and memory failures.
#include <string>

#include "fixture.h"
#include "screen/popup.h"

using namespace screen;

namespace {

using PopupTest = ScreenTest;

// Fills the screen with a pattern that tells every cell apart.
void fill_background() {
    // The letter moves on by one with each column and each row, so a cell put back one place off
    // is noticed; the attribute 0x07 + r tells the row. Cell (4, 5) gets 'a' + 9, a 'j', in
    // attribute 0x0B.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) put_char('a' + (r + c) % 26, r, c, 0x07 + r);
}

// Has to use the same formula as fill_background, since restored rows are compared with it.
std::string background_row(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>('a' + (row + c) % 26);
    return s;
}

TEST_F(PopupTest, CreateFillsFramesAndTitles) {
    struct Case {
        int style;
        std::string top, middle, bottom;
    };
    const Case cases[] = {
        {0, "      ", "      ", "      "},
        {1, "\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3    \xB3", "\xC0\xC4\xC4\xC4\xC4\xD9"},
        {2, "\xC9\xCD\xCD\xCD\xCD\xBB", "\xBA    \xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"},
    };
    for (const Case& c : cases) {
        Window* w = popup_create(3, 6, c.style, 0x1F, nullptr, 0x4E);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->shown);
        EXPECT_EQ(w->rows, 3);
        EXPECT_EQ(w->columns, 6);
        ASSERT_EQ(popup_show(w, 10, 20), 0);
        EXPECT_EQ(pt::screen_text(10, 20, 6), c.top) << c.style;
        EXPECT_EQ(pt::screen_text(11, 20, 6), c.middle) << c.style;
        EXPECT_EQ(pt::screen_text(12, 20, 6), c.bottom) << c.style;
        EXPECT_EQ(pt::screen_attr(11, 22), 0x1F);
        EXPECT_EQ(pt::screen_attr(10, 20), 0x1F);
        popup_hide(w);
        popup_free(w);
    }
}

TEST_F(PopupTest, LongTitleIsCutToKeepTheRightCorner) {
    const std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";  // 40 characters
    Window* w = popup_create(5, 20, 2, 0x1F, title.c_str(), 0x4E);
    ASSERT_NE(w, nullptr);
    // The title is cut twice: to 34 characters when stored, and when drawn to what the frame
    // leaves. 20 columns less two corners and the bar after the left one give 17, in columns 2 to
    // 18.
    EXPECT_EQ(std::string(w->title), title.substr(0, 34));
    ASSERT_EQ(popup_show(w, 0, 0), 0);
    EXPECT_EQ(pt::screen_text(0, 0, 20), "\xC9\xCD" + title.substr(0, 17) + "\xBB");
    EXPECT_EQ(pt::screen_attr(0, 2), 0x4E);
    EXPECT_EQ(pt::screen_attr(0, 18), 0x4E);
    EXPECT_EQ(pt::screen_attr(0, 19), 0x1F);
    popup_free(w);
}

TEST_F(PopupTest, PrintWhileHiddenIsCutBeforeTheLastColumn) {
    Window* w = popup_create(4, 10, 1, 0x1F, nullptr, 0);
    ASSERT_NE(w, nullptr);
    // Text from column 1 of a 10-column window may fill columns 1 to 8, so 8 of the 20 characters
    // stay and the frame in column 9 is kept.
    popup_print(w, 1, 1, "12345678901234567890", 0x70);
    popup_print(w, 4, 1, "beyond", 0x70);   // row at or beyond rows: ignored
    popup_print(w, 2, 9, "x", 0x70);        // no room before the last column
    popup_put_char(w, '*', 2, 10, 0x70);    // outside: ignored
    popup_put_char(w, '*', 2, 3, 0x70);
    ASSERT_EQ(popup_show(w, 5, 5), 0);
    // The literal is split because a hex escape takes in all hex digits that follow it, and the
    // text starts with digits.
    EXPECT_EQ(pt::screen_text(6, 5, 10), "\xB3" "12345678\xB3");
    EXPECT_EQ(pt::screen_text(7, 5, 10), "\xB3  *     \xB3");
    EXPECT_EQ(pt::screen_attr(6, 6), 0x70);
    EXPECT_EQ(pt::screen_attr(6, 14), 0x1F);
    EXPECT_EQ(pt::screen_text(8, 5, 10), std::string(1, '\xC0') + std::string(8, '\xC4') + "\xD9");
    popup_free(w);
}

TEST_F(PopupTest, ShowWriteHideShowRoundTrip) {
    fill_background();
    Window* w = popup_create(5, 12, 1, 0x1F, "T", 0x1F);
    ASSERT_NE(w, nullptr);
    popup_print(w, 1, 1, "before", 0x1F);
    ASSERT_EQ(popup_show(w, 3, 4), 0);
    EXPECT_TRUE(w->shown);
    EXPECT_EQ(pt::screen_text(4, 5, 6), "before");
    // Written while shown: straight to the screen, uncut.
    popup_print(w, 2, 1, "while shown", 0x4E);
    popup_put_char(w, '#', 3, 2, 0x4E);
    // From window column 1 the 11 characters reach column 11, the right frame column, which the
    // cut for hidden windows would have spared.
    EXPECT_EQ(pt::screen_text(5, 5, 11), "while shown");
    EXPECT_EQ(popup_show(w, 10, 10), 0);  // already shown: nothing happens
    // The ignored call must not change the stored row either: the later show with a negative top
    // uses it.
    EXPECT_EQ(w->top, 3);

    // Besides restoring the background, hiding has to save the window's current cells from the
    // screen; otherwise text written straight to it would be missing at the next show.
    ASSERT_EQ(popup_hide(w), 0);
    EXPECT_FALSE(w->shown);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), background_row(r)) << r;
    EXPECT_EQ(pt::screen_attr(5, 5), 0x07 + 5);
    EXPECT_EQ(popup_hide(w), 0);  // already hidden

    // Shown again elsewhere (negative top keeps the row): the text written while shown comes back.
    ASSERT_EQ(popup_show(w, -1, 40), 0);
    EXPECT_EQ(w->top, 3);
    EXPECT_EQ(w->left, 40);
    EXPECT_EQ(pt::screen_text(4, 41, 6), "before");
    EXPECT_EQ(pt::screen_text(5, 41, 10), "while show");
    EXPECT_EQ(pt::screen_attr(5, 41), 0x4E);
    EXPECT_EQ(pt::screen_text(6, 42, 1), "#");
    EXPECT_EQ(pt::screen_text(4, 5, 6), background_row(4).substr(5, 6));
    ASSERT_EQ(popup_hide(w), 0);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), background_row(r)) << r;
    popup_free(w);
}

TEST_F(PopupTest, NeverShownWindowWithNegativePositionGoesToTheCorner) {
    Window* w = popup_create(2, 3, 2, 0x1F, nullptr, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(popup_show(w, -1, -1), 0);
    EXPECT_EQ(w->top, 0);
    EXPECT_EQ(w->left, 0);
    EXPECT_EQ(pt::screen_text(0, 0, 3), "\xC9\xCD\xBB");
    popup_free(w);
}

TEST_F(PopupTest, WindowPartlyOffTheScreenRoundTrips) {
    fill_background();
    Window* w = popup_create(6, 10, 2, 0x1F, nullptr, 0);
    ASSERT_NE(w, nullptr);
    popup_print(w, 1, 1, "abcdefgh", 0x1F);
    // The window spans rows 21 to 26 and columns 75 to 84, so only four rows and five columns are
    // on the screen. Comparing all 25 rows after the hide also shows that nothing ran over into
    // the next row.
    ASSERT_EQ(popup_show(w, 21, 75), 0);
    EXPECT_EQ(pt::screen_text(21, 75, 5), "\xC9\xCD\xCD\xCD\xCD");
    EXPECT_EQ(pt::screen_text(22, 75, 5), "\xBA" "abcd");
    ASSERT_EQ(popup_hide(w), 0);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), background_row(r)) << r;
    // The part that was off the screen kept the window's own contents.
    ASSERT_EQ(popup_show(w, 2, 2), 0);
    EXPECT_EQ(pt::screen_text(3, 2, 10), "\xBA" "abcdefgh\xBA");
    EXPECT_EQ(pt::screen_text(7, 2, 10), "\xC8" + std::string(8, '\xCD') + "\xBC");
    popup_hide(w);
    popup_free(w);
}

TEST_F(PopupTest, SchemeScreenSizeClipsWindows) {
    std::string bytes(22, '\x07');
    bytes[9] = 10;   // rows
    bytes[10] = 40;  // columns
    write_file("KESTCLR.CFG", bytes);
    // SetUp already ran screen_init without the file, so it has to run again to take the size from
    // it.
    screen_init();
    Window* w = popup_create(3, 5, 1, 0x1F, nullptr, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(popup_show(w, 9, 38), 0);
    // On 10 rows by 40 columns only row 9 and columns 38 and 39 of the window are in range: two
    // frame cells come out, while column 40 and row 10 stay blank.
    EXPECT_EQ(pt::screen_text(9, 38, 3), "\xDA\xC4 ");
    EXPECT_EQ(pt::screen_text(10, 38, 2), "  ");
    popup_hide(w);
    popup_free(w);
}

TEST_F(PopupTest, MemoryFailures) {
    // No record, then no cell buffer: none, and nothing kept.
    pt::memory_refuse(1);
    EXPECT_EQ(popup_create(3, 3, 1, 0x1F, nullptr, 0), nullptr);
    pt::memory_refuse(2);
    EXPECT_EQ(popup_create(3, 3, 1, 0x1F, nullptr, 0), nullptr);
    pt::memory_refuse(0);

    fill_background();
    Window* w = popup_create(3, 8, 1, 0x1F, "x", 0x1F);
    ASSERT_NE(w, nullptr);
    pt::memory_refuse(1);
    // A failed show leaves both the flag and the screen as they were, so the call can simply be
    // repeated.
    EXPECT_EQ(popup_show(w, 4, 4), 1);
    EXPECT_FALSE(w->shown);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), background_row(r)) << r;
    ASSERT_EQ(popup_show(w, 4, 4), 0);
    pt::memory_refuse(1);
    // A failed hide keeps the window up and marked as shown; were the flag cleared, the next hide
    // would do nothing and the background would stay covered.
    EXPECT_EQ(popup_hide(w), 1);
    EXPECT_TRUE(w->shown);
    EXPECT_EQ(pt::screen_text(4, 4, 1), "\xDA");
    ASSERT_EQ(popup_hide(w), 0);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), background_row(r)) << r;
    popup_free(w);
}

TEST_F(PopupTest, ScrollOnlyWhileShownAndPrintList) {
    Window* w = popup_create(6, 20, 0, 0x07, nullptr, 0);
    ASSERT_NE(w, nullptr);
    // The null text ends the list, so the label after it is not printed. The last number picks the
    // attribute through screen_colour.
    const WindowLabel labels[] = {{1, 1, "Filter:", 2}, {2, 1, "Sort By:", 7}, {3, 1, nullptr, 0}, {4, 1, "never", 2}};
    popup_print_list(w, labels);
    // Had this scrolled the hidden cells, "Filter:" would be gone from row 1 below.
    popup_scroll(w, 1, 0x07, 1, 1, 4, 18, 0);  // hidden: nothing
    ASSERT_EQ(popup_show(w, 0, 0), 0);
    EXPECT_EQ(pt::screen_text(1, 1, 7), "Filter:");
    EXPECT_EQ(pt::screen_attr(1, 1), screen_colour(2));
    EXPECT_EQ(pt::screen_text(2, 1, 8), "Sort By:");
    EXPECT_EQ(pt::screen_attr(2, 1), screen_colour(7));
    EXPECT_EQ(pt::screen_text(4, 1, 5), "     ");
    // Moves rows 1 to 4, columns 1 to 18, up by one: the second label lands on row 1 and the freed
    // row 4 takes attribute 0x4E.
    popup_scroll(w, 1, 0x4E, 1, 1, 4, 18, 0);
    EXPECT_EQ(pt::screen_text(1, 1, 8), "Sort By:");
    EXPECT_EQ(pt::screen_attr(4, 1), 0x4E);
    popup_hide(w);
    popup_free(w);
}

}  // namespace
