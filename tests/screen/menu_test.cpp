// menu_pick: sizing and centring, keys, function keys, leaving the window, help.
#include <string>

#include "fixture.h"
#include "screen/help.h"
#include "screen/help_file.h"
#include "screen/menu.h"

using namespace screen;

namespace {

using MenuTest = ScreenTest;

// The entry with null text ends the list. The number after each text is its help topic, -1 for
// none, so only the first item has help. Every text is 28 characters long, trailing blanks
// included; three columns on each side, frame among them, make the 34-column window expected
// below.
const MenuItem five_items[] = {
    {"F1 Quillpad's Forms Designer", 3}, {"F2 Quillpad's Forms Manager ", -1}, {"F3 Quillpad's Configuration ", -1},
    {"F4 Quillpad's DriverDesk    ", -1}, {"F5 KEST Product Information ", -1}, {nullptr, -1},
};

// Gives no position, so menu_pick centres the window itself. Designated initializers have to
// follow the order in which MenuParams declares its fields.
MenuParams centred_menu(int options, int initial = 0) {
    return {.frame_style = 2, .item_column = 3, .first_item_row = 2, .initial_item = initial, .options = options,
            .normal_attribute = 0x0E, .items = five_items};
}

// The window's top left corner as found on the screen (the double-line corner).
int highlighted_item(int top, int left, int first_row, int spacing) {
    // -1 means no item is highlighted and -2 more than one: a second match turns found into -2 and
    // further ones keep it there. With items 1 and 3 lit it goes -1, 1, -2. The column tested is
    // left + 3, which suits only menus whose item_column is 3.
    int found = -1;
    for (int i = 0; i < 5; ++i)
        if (pt::screen_attr(top + first_row + spacing * i, left + 3) == 0x70) found = found == -1 ? i : -2;
    return found;
}

TEST_F(MenuTest, FiveItemsWithBlankLinesAreCentredAt6And23) {
    std::string first_screen;
    // A value highlighted_item cannot return, so a key hook that never ran fails the check too.
    int highlight = -9;
    pt::on_key_read([&] {
        if (first_screen.empty()) {
            first_screen = pt::screen_dump();
            highlight = highlighted_item(6, 23, 2, 2);
        }
    });
    push_key(key_esc);
    EXPECT_EQ(menu_pick(centred_menu(menu_blank_lines | menu_function_keys)), 27);
    EXPECT_EQ(highlight, 0) << first_screen;
    // 14 rows by 34 columns: corners at (6,23) and (19,56); items on window rows 2, 4, ... 10.
    std::string rows[25];
    // Cuts the dump at its newlines. A row is a two-digit number, a bar and the text without
    // trailing blanks, so a blank row 20 reads "20|".
    for (int r = 0, at = 0; r < 25; ++r) {
        std::size_t nl = first_screen.find('\n', static_cast<std::size_t>(at));
        rows[r] = first_screen.substr(static_cast<std::size_t>(at), nl - static_cast<std::size_t>(at));
        at = static_cast<int>(nl) + 1;
    }
    // Two of the 34 columns are corners, leaving 32 bars. A bar takes several bytes in UTF-8, so a
    // loop appends it: the repeating constructor of std::string takes a single char.
    EXPECT_EQ(rows[6], " 6|" + std::string(23, ' ') + "\u2554" + [] {
        std::string s;
        for (int i = 0; i < 32; ++i) s += "\u2550";
        return s;
    }() + "\u2557");
    EXPECT_EQ(rows[8], " 8|" + std::string(23, ' ') + "\u2551  F1 Quillpad's Forms Designer  \u2551");
    EXPECT_EQ(rows[16], "16|" + std::string(23, ' ') + "\u2551  F5 KEST Product Information   \u2551");
    // Counted in bytes: 3 for the row number and bar, 23 blanks, and 3 for the corner in UTF-8.
    EXPECT_EQ(rows[19].substr(0, 3 + 23 + 3), "19|" + std::string(23, ' ') + "\u255A");
    EXPECT_EQ(rows[20], "20|");
    // The window is gone afterwards.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), std::string(80, ' ')) << r;
}

TEST_F(MenuTest, KeysMoveTheHighlightAndChoose) {
    struct Case {
        std::vector<int> keys;
        int initial;
        int result;
    };
    // A result is the index of the chosen item, or 27 for Esc, which no index of this five-item
    // menu can equal.
    const Case cases[] = {
        {{key_enter}, 0, 0},
        {{key_down, key_down, key_enter}, 0, 2},
        {{key_down, key_enter}, 4, 0},       // Down on the last item wraps to the first
        {{key_up, key_up, key_enter}, 0, 0}, // Up on the first stays
        {{key_up, key_enter}, 3, 2},
        {{key_end, key_enter}, 1, 4},
        {{key_end, key_home, key_enter}, 2, 0},
        {{key_down, key_down, key_esc}, 0, 27},
        {{'x', key_f3, key_tab, key_page_down, key_enter}, 1, 1},  // no F-key option: ignored
        {{key_enter}, 9, 4},                  // an initial item past the end starts on the last
    };
    for (const Case& c : cases) {
        for (int k : c.keys) push_key(k);
        EXPECT_EQ(menu_pick(centred_menu(menu_blank_lines, c.initial)), c.result) << c.keys.size() << "/" << c.initial;
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(MenuTest, HighlightFollowsTheCurrentItem) {
    std::vector<int> seen;
    pt::on_key_read([&] { seen.push_back(highlighted_item(6, 23, 2, 2)); });
    push_keys({key_down, key_down, key_up, key_end, key_down, key_enter});
    EXPECT_EQ(menu_pick(centred_menu(menu_blank_lines)), 0);
    // Each sample is taken before its key acts, so six keys give six samples, the first being the
    // initial item. An old highlight left behind would show as -2.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 4, 0}));
}

TEST_F(MenuTest, FunctionKeysChooseAtOnceOnlyWithTheOption) {
    const MenuItem two[] = {{"One", -1}, {"Two", -1}, {nullptr, -1}};
    MenuParams p{.title = "Pick", .options = menu_function_keys, .normal_attribute = 0x1F, .items = two};
    // With two items, F3 and F10 have nothing to choose and are skipped; F2 then returns index 1
    // without Enter.
    push_keys({key_f3, key_f10, key_f2});
    EXPECT_EQ(menu_pick(p), 1);
    EXPECT_EQ(pt::keys_left(), 0u);
    push_keys({key_down, key_f1});
    EXPECT_EQ(menu_pick(p), 0);
}

TEST_F(MenuTest, LeftOnScreenWithoutHighlight) {
    const MenuItem two[] = {{"One", -1}, {"Two", -1}, {nullptr, -1}};
    // Given position: rows 1 to 4, columns 58 to 69.
    MenuParams p{.initial_item = 1, .options = menu_leave_on_screen, .right = 69, .bottom = 4, .left = 58, .top = 1,
                 .normal_attribute = 0x1F, .items = two};
    push_key(key_enter);
    EXPECT_EQ(menu_pick(p), 1);
    EXPECT_EQ(pt::screen_text(1, 58, 12), "\xDA" + std::string(10, '\xC4') + "\xBF");
    EXPECT_EQ(pt::screen_text(2, 59, 3), "One");
    EXPECT_EQ(pt::screen_text(3, 59, 3), "Two");
    EXPECT_EQ(pt::screen_attr(2, 59), 0x1F);
    // The chosen item, highlighted until Enter, is back in the normal attribute.
    EXPECT_EQ(pt::screen_attr(3, 59), 0x1F);
    EXPECT_EQ(pt::screen_text(4, 58, 1), "\xC0");
}

TEST_F(MenuTest, AltHWithoutTopicShowsNothingAndGoesOn) {
    std::vector<std::string> screens;
    pt::on_key_read([&] { screens.push_back(pt::screen_dump()); });
    push_keys({key_down, key_alt_h, key_enter});  // item 1 has topic -1; no help file is set
    EXPECT_EQ(menu_pick(centred_menu(menu_blank_lines)), 1);
    // Three reads for three keys: a help window would have taken the Enter meant for the menu.
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[2], screens[1]);
}

TEST_F(MenuTest, AltHShowsTheCurrentItemsTopicAndTheMenuGoesOn) {
    ASSERT_EQ(help_write_files("forg.kst", {"Topic zero", "Topic one", "Topic two", "Topic three"}), 0);
    help_set_file("forg.kst");
    const MenuItem items[] = {{"First", 3}, {"Second", 1}, {nullptr, -1}};
    MenuParams p{.normal_attribute = 0x1F, .items = items};
    std::vector<std::string> screens;
    pt::on_key_read([&] { screens.push_back(pt::screen_dump()); });
    // Menu and help window read the same key queue. The menu takes Alt+H, help the Esc, the menu
    // Down and Alt+H, help the first Enter and the menu the last, so screens 1 and 4 show help,
    // and 2 and 5 the menu again.
    push_keys({key_alt_h, key_esc, key_down, key_alt_h, key_enter, key_enter});
    EXPECT_EQ(menu_pick(p), 1);
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_NE(screens[1].find("Topic three"), std::string::npos) << screens[1];
    EXPECT_EQ(screens[2].find("Topic"), std::string::npos) << screens[2];  // help gone, menu back
    EXPECT_NE(screens[2].find("First"), std::string::npos) << screens[2];
    EXPECT_NE(screens[4].find("Topic one"), std::string::npos) << screens[4];
    EXPECT_EQ(screens[5].find("Topic"), std::string::npos) << screens[5];
}

TEST_F(MenuTest, NoMemoryForTheWindowGivesMinusOne) {
    pt::memory_refuse(1);
    EXPECT_EQ(menu_pick(centred_menu(0)), -1);
    pt::memory_refuse(3);  // the record, the cells, then the buffer of popup_show
    EXPECT_EQ(menu_pick(centred_menu(0)), -1);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(pt::screen_row_text(r), std::string(80, ' ')) << r;
}

}  // namespace
