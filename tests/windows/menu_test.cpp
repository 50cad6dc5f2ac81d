// The menu table and the menu engine: building, bar movement, wrapping, paging, F-keys and flags.
#include <string>
#include <vector>

#include "utility_fixture.h"

namespace {

namespace sc = platform::scan;
constexpr int test_menu = 5;

class Menus : public UtilityWindows {
protected:
    // A menu of count items "Item n" at row 5, column 10, 20 columns wide, with rows for count
    // items (the window is built once, so a menu used for several lists has the most rows).
    int build(int count, int menu = test_menu, int rows = 0) {
        windows::menu_define(menu, rows > 0 ? rows : count + 1, 20, 5, 10, 1, 14, 1, 15, 7, 1);
        windows::menu_begin(menu, " Heading");
        for (int i = 1; i <= count; ++i)
            windows::menu_add(menu, ("Item " + std::to_string(i)).c_str());
        return windows::menu_window(menu);
    }
    static bool shown(int w) {
        int r, c, cr, cc, options;
        win_get_state(w, r, c, cr, cc, options);
        return (options & win_shown_flag) != 0;
    }
    static int origin_of(int w) {
        int sr, scol, orow, ocol, vr, vc;
        win_get_place(w, sr, scol, orow, ocol, vr, vc);
        return orow;
    }
};

TEST_F(Menus, BarMovesWrapsAndPages) {
    struct Case {
        const char* name;
        int count;
        int first;
        std::vector<uint8_t> scans;  // then Enter
        int result;
    } cases[] = {
        {"one item up", 1, 1, {sc::up}, 1},
        {"one item down", 1, 1, {sc::down}, 1},
        {"one item home end", 1, 1, {sc::home, sc::end}, 1},
        {"down", 9, 1, {sc::down, sc::down}, 3},
        {"up from the first wraps", 9, 1, {sc::up}, 9},
        {"down from the last wraps", 9, 9, {sc::down}, 1},
        {"end then home", 9, 4, {sc::end, sc::ctrl_home}, 1},
        {"ctrl-end", 9, 1, {sc::ctrl_end}, 9},
        {"page down from 1", 100, 1, {sc::page_down}, 6},
        {"page up stops at 1", 100, 3, {sc::page_up}, 1},
        {"page down stops at the end", 100, 98, {sc::page_down}, 100},
        {"ctrl page down", 100, 1, {sc::ctrl_page_down}, 17},
        {"ctrl page up", 100, 50, {sc::ctrl_page_up}, 35},
        {"end", 100, 1, {sc::end}, 100},
        {"first beyond the count", 9, 20, {}, 9},
        {"wrong keys beep and stay", 9, 2, {sc::left, sc::right, sc::tab, sc::f5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.count, test_menu, 101);
        for (uint8_t s : c.scans) pt::keys_push_scan(s);
        pt::keys_push_text("\r");
        EXPECT_EQ(windows::menu_run(test_menu, c.count, c.first, 0, windows::no_preset_key, nullptr),
                  c.result);
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(Menus, AHundredItemsShowTenRowsAndTheViewFollowsTheBar) {
    int w = build(100);
    std::vector<int> origins;
    std::vector<uint8_t> bar_attr;
    pt::on_key_read([&] {
        origins.push_back(origin_of(w));
        int sr, scol, orow, ocol, vr, vc;
        win_get_place(w, sr, scol, orow, ocol, vr, vc);
        EXPECT_EQ(vr, 10);
    });
    // Down 9 times reaches item 9 on the bottom row; the tenth scrolls by one row.
    for (int i = 0; i < 10; ++i) pt::keys_push_scan(sc::down);
    pt::keys_push_scan(sc::end);
    pt::keys_push_scan(sc::down);  // wraps to item 1 and the title row comes back
    pt::keys_push_text("\x1b");
    EXPECT_EQ(windows::menu_run(test_menu, 100, 1, 0, windows::no_preset_key, nullptr), 0);
    ASSERT_EQ(origins.size(), 13u);
    EXPECT_EQ(origins[0], 0);
    EXPECT_EQ(origins[8], 0);    // item 9 on the last row of the view
    EXPECT_EQ(origins[9], 1);    // item 10: scrolled by one
    EXPECT_EQ(origins[10], 2);
    EXPECT_EQ(origins[11], 91);  // item 100 on the bottom row
    EXPECT_EQ(origins[12], 0);   // item 1 with the title in view
}

TEST_F(Menus, StartingDeepInTheListShowsTheBar) {
    int w = build(100);
    int origin = -1;
    std::string bar_row;
    pt::on_key_read([&] {
        origin = origin_of(w);
        bar_row = pt::screen_text(5 + 50 - origin, 10, 8);
    });
    pt::keys_push_text("\x1b");
    windows::menu_run(test_menu, 100, 50, 0, windows::no_preset_key, nullptr);
    EXPECT_GT(origin, 40);
    EXPECT_LE(origin, 50);
    EXPECT_EQ(bar_row, "Item 50 ");
}

TEST_F(Menus, WindowPlaceFrameBarAndHelpLine) {
    int w = build(3);
    std::string dump;
    uint8_t bar = 0, item = 0, title = 0, help = 0;
    pt::on_key_read([&] {
        dump = pt::screen_dump();
        title = pt::screen_attr(5, 10);
        bar = pt::screen_attr(7, 10);
        item = pt::screen_attr(8, 10);
        help = pt::screen_attr(24, 0);
    });
    pt::keys_push_scan(sc::down);
    pt::keys_push_text("\x1b");
    EXPECT_EQ(windows::menu_run(test_menu, 3, 1, 0, windows::no_preset_key, nullptr), 0);
    // Frame one cell outside the interior at (5, 10), single line.
    EXPECT_NE(dump.find(" 4|         \xE2\x94\x8C"), std::string::npos) << dump;  // ┌ at column 9
    EXPECT_NE(dump.find(" 5|         \xE2\x94\x82 Heading"), std::string::npos) << dump;
    EXPECT_EQ(title, 0x1E);
    EXPECT_EQ(bar, 0x71);   // role 4 in colour mode: blue on white
    EXPECT_EQ(item, 0x1F);
    EXPECT_EQ(help, 0x1E);  // the help line in the menu's title colours
    EXPECT_NE(dump.find("24| [\xE2\x86\x91][\xE2\x86\x93]:Move Menu-Bar"), std::string::npos) << dump;
    // Esc removed the bar and hid the window; the status line's role 5 is back to (7, 1).
    EXPECT_FALSE(shown(w));
    EXPECT_EQ(pt::screen_text(5, 10, 8), std::string(8, ' '));
    windows::help_line("x");
    EXPECT_EQ(pt::screen_attr(24, 0), 0x71);
}

TEST_F(Menus, BarRemovedOnTheItemAfterEsc) {
    int w = build(3);
    pt::keys_push_scan(sc::down);
    pt::keys_push_text("\x1b");
    windows::menu_run(test_menu, 3, 1, windows::menu_stay_shown, windows::no_preset_key, nullptr);
    EXPECT_TRUE(shown(w));
    for (int row = 6; row <= 8; ++row) EXPECT_EQ(pt::screen_attr(row, 10), 0x1F) << row;
}

TEST_F(Menus, MonochromeBarUsesRole5) {
    start(7);
    build(3);
    uint8_t bar = 0;
    pt::on_key_read([&] { bar = pt::screen_attr(6, 12); });
    pt::keys_push_text("\x1b");
    windows::menu_run(test_menu, 3, 1, 0, windows::no_preset_key, nullptr);
    EXPECT_EQ(bar, 0x78);
}

TEST_F(Menus, FunctionKeysWithFlag1) {
    build(8);
    struct Case {
        int flags;
        uint8_t scan;
        int result;
        int beeps;
    } cases[] = {
        {windows::menu_function_keys, sc::f5, 5, 0},
        {windows::menu_function_keys, sc::f8, 8, 0},
        {windows::menu_function_keys, sc::f9, 0, 1},  // beyond the items: beep, then Esc
        {0, sc::f5, 0, 1},
    };
    for (const Case& c : cases) {
        int before = count_sounds(7000, 5000);
        pt::keys_push_scan(c.scan);
        if (c.result == 0) pt::keys_push_text("\x1b");
        EXPECT_EQ(windows::menu_run(test_menu, 8, 1, c.flags, windows::no_preset_key, nullptr),
                  c.result);
        EXPECT_EQ(count_sounds(7000, 5000) - before, c.beeps);
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(Menus, Flag2LeavesPlacingAndHidingToTheCaller) {
    int w = build(5);
    win_place(w, 2, 40, 4, 20);
    win_show(w);
    int level_before = 0;
    win_get_level(w, level_before);
    int level_inside = 0;
    pt::on_key_read([&] { win_get_level(w, level_inside); });
    pt::keys_push_text("\r");
    EXPECT_EQ(windows::menu_run(test_menu, 5, 2, windows::menu_caller_shown, windows::no_preset_key,
                                nullptr),
              2);
    EXPECT_TRUE(shown(w));
    int sr, scol, orow, ocol, vr, vc;
    win_get_place(w, sr, scol, orow, ocol, vr, vc);
    EXPECT_EQ(sr, 2);
    EXPECT_EQ(scol, 40);
    EXPECT_EQ(vr, 4);
    EXPECT_EQ(level_inside, 255);
    int level_after = 0;
    win_get_level(w, level_after);
    EXPECT_EQ(level_after, level_before);
}

TEST_F(Menus, PresetKey) {
    build(5);
    EXPECT_EQ(windows::menu_run(test_menu, 5, 3, 0, '\r', nullptr), 3);
    // Preset 0: the caller has taken the 0 of an extended key; the engine reads its scan code.
    pt::keys_push_scan(sc::down);
    pt::keys_push_text("\r");
    EXPECT_EQ(windows::get_key(), 0);
    EXPECT_EQ(windows::menu_run(test_menu, 5, 3, 0, 0, nullptr), 4);
}

TEST_F(Menus, MenuAddStopsAtTheMenuRows) {
    build(2);
    EXPECT_FALSE(windows::menu_add(test_menu, "Item 3"));
    EXPECT_EQ(windows::menu_table[test_menu].item_count, 2);
    windows::menu_begin(test_menu, " Again");
    EXPECT_EQ(windows::menu_table[test_menu].item_count, 0);
    EXPECT_TRUE(windows::menu_add(test_menu, "First"));
    char row[20];
    win_read_row(windows::menu_window(test_menu), 1, row);
    EXPECT_EQ(std::string(row, 7), "First  ");
}

TEST_F(Menus, AMenuWithoutAWindowReturnsAtOnce) {
    windows::menu_table[7].slot = -1;
    EXPECT_EQ(windows::menu_run(7, 3, 1, 0, windows::no_preset_key, nullptr), 0);
}

TEST_F(Menus, AltHOnMenu0AsksForHelpAndOtherMenusHaveNone) {
    build(3, 0);
    pt::keys_push_scan(sc::alt_h);
    pt::keys_push_text("\r");
    EXPECT_EQ(windows::menu_run(0, 3, 2, 0, windows::no_preset_key, nullptr), 2);
    EXPECT_EQ(pt::keys_left(), 0u);  // no message waited for a key
    EXPECT_EQ(status_text().substr(0, 4), " [\x18]");
    EXPECT_EQ(pt::screen_attr(24, 70), 0x1E);  // the status line painted in menu 0's colours

    build(3);
    std::vector<std::string> messages;
    pt::on_key_read([&] { messages.push_back(status_text().substr(0, 38)); });
    pt::keys_push_scan(sc::alt_h);
    pt::keys_push_text(" \r");  // the key for the message, then Enter in the menu
    EXPECT_EQ(windows::menu_run(test_menu, 3, 1, 0, windows::no_preset_key, nullptr), 1);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Unknown menu number - fix it , Elwin. ");
}

TEST_F(Menus, HelpForAWindowThatIsNoMenu) {
    std::vector<std::string> messages;
    pt::on_key_read([&] { messages.push_back(status_text().substr(0, 38)); });
    pt::keys_push_text("ab");
    windows::menu_help(windows::status_window(), 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Cannot find menu # - internal error   ");
    EXPECT_EQ(messages[1], "Unknown menu number - fix it , Elwin. ");
}

}  // namespace
