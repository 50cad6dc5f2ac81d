// The command-line dispatch and the main menu: frame screen, menu window, keys, exit codes and the
// qp3param hand-off.
#include <cstdio>

#include "fixture.h"
#include "suite/menu/entry.h"

using namespace screen;

namespace {

constexpr int menu_top = 6, menu_left = 23, menu_rows = 14, menu_columns = 34;
constexpr int item_column = menu_left + 3;
// Items stand on every other row: item 0 on row 8, item 4 on row 16, three columns inside the
// window's left edge.
int item_row(int i) { return menu_top + 2 + 2 * i; }

// Each text is padded to 28 characters, the width the test reads from the screen, so leftover
// characters behind a shorter item would show up as a mismatch.
const char* const item_texts[] = {
    "F1 Quillpad's Forms Designer", "F2 Quillpad's Forms Manager ", "F3 Quillpad's Configuration ",
    "F4 Quillpad's DriverDesk    ", "F5 KEST Product Information ",
};

// The highlighted item of a main menu snapshot, or -1.
int highlighted(const Snapshot& s) {
    int found = -1;
    // The item's first text cell stands for the whole item; 0x70 is the attribute of the
    // highlight, 0x0E that of the other items.
    for (int i = 0; i < 5; ++i)
        if (s.attr(item_row(i), item_column) == 0x70) found = found < 0 ? i : -2;
    return found;
}

}  // namespace

TEST(ParseMode, ReadsTheArgumentAsTheCRuntimeDoes) {
    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, and text without digits gives 0. The last number is too large for 32 bits and must
    // give -1; merely keeping its low 16 bits (0xE7FF) would give -6145.
    const struct {
        const char* text;
        int mode;
    } cases[] = {
        {"2", 2}, {"0", 0}, {"1", 1}, {"x", 0}, {"", 0}, {" 2", 2}, {"2x", 2}, {"+1", 1},
        {"-1", -1}, {"007", 7}, {"99999999999", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(menu::parse_mode(c.text), c.mode) << '"' << c.text << '"';
}

TEST_F(MenuTest, WithoutAnArgumentEndsAtOnceLeavingTheScreenAlone) {
    // A marker cell in an unusual colour: clearing or redrawing the screen would change its
    // character or its attribute.
    platform::video_write_cell(5, 5, 'Q', 0x4E);
    // The key is there to be left over; a menu that opened by mistake would take it and the count
    // below would drop to 0.
    push_keys({key_esc});
    EXPECT_EQ(run_qpmain(nullptr), 0);
    EXPECT_EQ(pt::screen_text(5, 5, 1), "Q");
    EXPECT_EQ(pt::screen_attr(5, 5), 0x4E);
    EXPECT_EQ(pt::keys_left(), 1u);
}

TEST_F(MenuTest, UnknownModesEndWithZeroAndReadNoKey) {
    // Unknown numbers do nothing at all and read no key. (Mode 1's configuration screens have tests
    // of their own.)
    for (const char* argument : {"3", "-1", "27"}) {
        push_keys({key_esc});
        EXPECT_EQ(run_qpmain(argument), 0) << argument;
        EXPECT_EQ(pt::keys_left(), 1u) << argument;
        // Takes the unread Esc away, so that the next mode starts with an empty keyboard and the
        // count of 1 holds again.
        platform::key_discard();
    }
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(pt::screen_text(2, 24, 8), std::string(8, ' '));
}

TEST_F(MenuTest, DrawsTheFrameScreenAndTheMenuWindow) {
    push_keys({key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    ASSERT_EQ(shots.size(), 1u);
    // The drawn menu has to be checked in the snapshot taken at the key read, because the screen
    // itself is cleared by the time qpmain_run returns.
    const Snapshot& s = shots[0];

    EXPECT_EQ(s.text(0, 2, 27), "Sunday, December 25th, 1994");
    EXPECT_EQ(s.attr(0, 2), 0x0E);
    EXPECT_EQ(s.text(0, 72, 7), "10:30am");
    EXPECT_EQ(s.attr(0, 78), 0x0E);

    // Double box over rows 1 to 23 in 0x19, the inside blank in 0x19.
    EXPECT_EQ(s.ch(1, 0), 201);
    EXPECT_EQ(s.ch(1, 79), 187);
    EXPECT_EQ(s.ch(23, 0), 200);
    EXPECT_EQ(s.ch(23, 79), 188);
    EXPECT_EQ(s.ch(12, 0), 186);
    EXPECT_EQ(s.ch(1, 40), 205);
    EXPECT_EQ(s.attr(1, 0), 0x19);
    // Row 20 lies just below the menu window, whose last row is 19, so the box's blank inside can
    // be seen over its full width.
    EXPECT_EQ(s.text(20, 1, 78), std::string(78, ' '));
    EXPECT_EQ(s.attr(20, 1), 0x19);

    EXPECT_EQ(s.text(2, 24, 32), "Quillpad Version 6.0 - Main Menu");
    EXPECT_EQ(s.attr(2, 24), 0x1F);

    // Both replacements put in as many characters as they take out, which keeps the row at 80: the
    // texts fill columns 31 to 47 and 71 to 78.
    std::string status(80, ' ');
    status.replace(31, 17, "ENTER=Select Item");
    status.replace(71, 8, "ESC=Exit");
    EXPECT_EQ(s.rows[24], status);
    for (int c : {0, 31, 71, 79}) EXPECT_EQ(s.attr(24, c), 0x70) << c;

    // The menu window: 14 by 34 with a double frame in 0x0E at row 6, column 23.
    EXPECT_EQ(s.ch(menu_top, menu_left), 201);
    EXPECT_EQ(s.ch(menu_top, menu_left + menu_columns - 1), 187);
    EXPECT_EQ(s.ch(menu_top + menu_rows - 1, menu_left), 200);
    EXPECT_EQ(s.ch(menu_top + menu_rows - 1, menu_left + menu_columns - 1), 188);
    EXPECT_EQ(s.attr(menu_top, menu_left), 0x0E);
    // The blank cell to the left shows that the frame starts at column 23 and no earlier.
    EXPECT_EQ(s.ch(menu_top, menu_left - 1), ' ');
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.text(item_row(i), item_column, 28), item_texts[i]) << i;
        EXPECT_EQ(s.attr(item_row(i), item_column), i == 0 ? 0x70 : 0x0E) << i;
        EXPECT_EQ(s.text(item_row(i) + 1, item_column, 28), std::string(28, ' ')) << i;
    }

    // Leaving clears the screen.
    EXPECT_EQ(pt::screen_row_text(2), std::string(80, ' '));
    EXPECT_EQ(pt::screen_attr(24, 0), 0x07);
}

TEST_F(MenuTest, KeysChooseItemsAndGiveTheExitCodes) {
    const struct {
        std::initializer_list<int> keys;
        int code;
        const char* what;
    } cases[] = {
        {{key_f1}, 0, "F1 ends at once with 0"},
        {{key_f4}, 3, "F4 ends at once with 3"},
        {{key_esc}, 27, "Esc ends the suite"},
        {{key_down, key_esc}, 27, "Esc after moving"},
        {{key_down, key_down, key_down, key_enter}, 3, "Enter on the fourth item"},
        {{key_f6, key_f7, key_f8, key_f9, key_f10, key_enter}, 0, "F6 to F10 are ignored"},
        {{key_up, key_enter}, 0, "Up on the first item stays there"},
        {{key_end, key_down, key_enter}, 0, "Down on the last item wraps to the first"},
        {{key_end, key_up, key_enter}, 3, "End then Up"},
        {{'x', key_left, key_enter}, 0, "other keys are ignored"},
    };
    for (const auto& c : cases) {
        shots.clear();
        push_keys(c.keys);
        EXPECT_EQ(run_qpmain("2"), c.code) << c.what;
        // An empty keyboard shows that the menu ended on the last key and not before it, and lets
        // the next case start without leftovers.
        EXPECT_EQ(pt::keys_left(), 0u) << c.what;
    }
}

TEST_F(MenuTest, HighlightFollowsTheArrowKeys) {
    // A snapshot is taken before its key acts, so seven keys give seven positions, starting with
    // the untouched menu: 0, Down 1, Down 2, Up 1, End 4, Down wraps to 0, Home stays on 0.
    push_keys({key_down, key_down, key_up, key_end, key_down, key_home, key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    std::vector<int> seen;
    for (const Snapshot& s : shots) seen.push_back(highlighted(s));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 4, 0, 0}));
}

TEST_F(MenuTest, ScreensInsideQpmainComeBackToAFreshlyDrawnMenu) {
    // The forms manager (left with Esc and Y) and F3 (configuration, left with Esc and "Y") come
    // back to a menu drawn again with a new time and the highlight on the first item.
    after_read = [](std::size_t reads) {
        // The clock has to move while qpmain is running. The hook runs after the snapshot is
        // stored, so a change made at read 4 first shows in shots[4], and the one made at read 5
        // in shots[7], the next menu drawn.
        if (reads == 4) pt::set_clock(platform::DosDate{1994, 12, 26, 1}, platform::DosTime{13, 7, 0, 0});
        if (reads == 5) pt::set_clock(platform::DosDate{2001, 1, 3, 3}, platform::DosTime{0, 5, 0, 0});
    };
    push_keys({key_down, key_enter, key_esc, key_enter, key_f3, key_esc, 'Y', key_esc});
    EXPECT_EQ(run_qpmain("2"), 27);
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(shots[2].text(0, 56, 24), "Quillpad's Forms Manager");
    // The forms manager was chosen from the second item, so 0 here means the highlight was reset
    // and not kept.
    EXPECT_EQ(highlighted(shots[4]), 0);
    // The extra blank at the end of the expected text checks that nothing follows the year.
    EXPECT_EQ(shots[4].text(0, 2, 28), "Monday, December 26th, 1994 ");
    EXPECT_EQ(shots[4].text(0, 72, 7), "01:07pm");
    EXPECT_EQ(shots[5].text(1, 14, 52), "Quillpad Version 6.0 - Configuration & Setup Options");
    EXPECT_EQ(highlighted(shots[7]), 0);
    EXPECT_EQ(shots[7].text(0, 2, 29), "Wednesday, January 3rd, 2001 ");
    // Hour 0 is shown as 12 am, while hour 13 above becomes 01 with a leading zero.
    EXPECT_EQ(shots[7].text(0, 72, 7), "12:05am");
}

TEST_F(MenuTest, NoMemoryForTheMenuWindowEndsWith255) {
    pt::memory_refuse(1, true);
    // With usable settings in place, a missing qp3param can only come from the failed start, not
    // from a lack of settings.
    write_file("QP3.SYS", std::string("1111P 11 12.0 LPT1 66 0.0 0.0 0.0") + '\0');
    EXPECT_EQ(run_qpmain("2"), 255);
    pt::memory_refuse(0);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(file_exists("qp3param"));
}

TEST_F(MenuTest, ChoosingTheDesignerWritesQp3paramFromTheSettings) {
    const std::string text29 = "P 11 12.0 LPT1 66 0.0 0.0 0.0";
    ASSERT_EQ(text29.size(), 29u);
    const std::string serial = "L 14 10.5 COM2 19200 E 7 B 51 0.5 0.5 1.0";
    // The expected hand-off is the text after the first four bytes, closed by one zero byte, which
    // is added if the settings lack it: 4 + 29 bytes become 30. With no settings or an empty file
    // the old qp3param disappears; F4 and Esc leave it as it was.
    const struct {
        const char* what;
        bool settings;             // whether QP3.SYS exists
        std::string settings_bytes;
        int key;
        bool expect_file;
        std::string expect;
    } cases[] = {
        {"PostScript off", true, std::string("0101") + '\0' + '\0', key_f1, true, std::string(1, '\0')},
        {"29-character text", true, "1111" + text29 + '\0', key_f1, true, text29 + '\0'},
        {"serial text", true, "1111" + serial + '\0', key_enter, true, serial + '\0'},
        {"text without its zero", true, "1111" + text29, key_f1, true, text29 + '\0'},
        {"no settings file", false, "", key_f1, false, ""},
        {"empty settings file", true, "", key_f1, false, ""},
        {"drivers chosen", true, "1111" + text29 + '\0', key_f4, true, "old"},
        {"suite ended", true, "1111" + text29 + '\0', key_esc, true, "old"},
    };
    for (const auto& c : cases) {
        // Both files are removed first, since a case without settings would otherwise find those
        // of the case before it. A failed removal, as on the first pass, does not matter.
        std::remove(host("QP3.SYS").c_str());
        std::remove(host("qp3param").c_str());
        if (c.settings) write_file("QP3.SYS", c.settings_bytes);
        // The old content tells three outcomes apart: file left alone, rewritten or deleted.
        write_file("qp3param", "old");
        push_keys({c.key});
        run_qpmain("2");
        // Stops the test on a mismatch, so that a file that does not exist is never read below.
        ASSERT_EQ(file_exists("qp3param"), c.expect_file) << c.what;
        if (c.expect_file) {
            EXPECT_EQ(read_file("qp3param"), c.expect) << c.what;
        }
    }
}
