// The CONTROL, REPOSITION and LTR. QUAL. bit lists, run from their fields on the Change Printer
// Driver Screen.
#include <gtest/gtest.h>

#include <array>

#include "drivers_utility/bit_list.h"
#include "drivers_utility/change_driver_screen.h"
#include "platform/bytes.h"
#include "tests/drivers_utility/screen_fixture.h"

namespace {

namespace du = drivers_utility;
using namespace screen_test;

constexpr int list_row = 5, list_column = 29;  // the interior of menu 1 on the screen

class BitList : public UtilityScreen {
protected:
    // Enter on the field, the keys in the list, then Esc out of the editor.
    void run(int field, uint16_t start, const std::vector<platform::Key>& list_keys) {
        platform::write_le16(head.data() + du::change_driver_fields[field].place, start);
        type("\r");
        for (const platform::Key& k : list_keys) pt::keys_push(k);
        type("\x1b");
        du::field_edit(du::change_driver_fields, head, field);
    }
    uint16_t word(int field) const {
        return platform::read_le16(head.data() + du::change_driver_fields[field].place);
    }
    static std::string item(int n) { return pt::screen_text(list_row + n, list_column, 20); }
    static std::string field_text(int field) {
        const du::Field& f = du::change_driver_fields[field];
        return main_text(f.row, f.column, f.width - 1);
    }

    std::array<uint8_t, 54> head{};
    static constexpr platform::Key enter{'\r', sc::enter}, down{0, sc::down}, esc{0x1B, sc::esc};
};

TEST_F(BitList, TheControlListShowsSixteenItemsMarkedByTheirBits) {
    std::vector<std::string> rows;
    look_at_key(2, [&] {
        for (int n = 0; n <= 16; ++n) rows.push_back(n == 0 ? pt::screen_text(list_row, list_column, 20) : item(n));
        rows.push_back(pt::screen_text(list_row + 17, list_column - 1, 22));
    });
    run(du::cd_control, 0x8001, {esc});
    ASSERT_EQ(rows.size(), 18u);
    const char* expected[] = {
        "  Special Controls  ", " 1.Rotate Matrix  Y ", " 2.Rotate Density N ",
        " 3.Print  Blanks  N ", " 4.Rotate Row/Col N ", " 5.Close Line Gap N ",
        " 6.17 CPI  LQ N/A N ", " 7.Length Adjust  N ", " 8.Download Font  N ",
        " 9.Method  5      N ", " 10.12 CPI Final  N ", " 11.Position line N ",
        " 12.Full Line FontN ", " 13.Odd CPI=Graph N ", " 14.Underscore    N ",
        " 15.6LPI Form Len N ", " 16.No Draft Font Y ",
    };
    for (int n = 0; n <= 16; ++n) EXPECT_EQ(rows[static_cast<std::size_t>(n)], expected[n]) << "row " << n;
    EXPECT_EQ(rows[17], "\xC0" + std::string(20, '\xC4') + "\xD9");  // one row per item and the heading
    EXPECT_EQ(word(du::cd_control), 0x8001);
    int level = 0, rows_, columns, cursor_row, cursor_column, options;
    win_get_level(windows::menu_window(du::code_list_menu), level);
    win_get_state(windows::menu_window(du::code_list_menu), rows_, columns, cursor_row, cursor_column, options);
    EXPECT_EQ(level, 100);
    EXPECT_EQ(options & win_shown_flag, 0);
}

TEST_F(BitList, ChoosingAnItemFlipsItsBitAndShowsTheNewValue) {
    // Item 3 once on 0 shows 4 and Y; the same item again (the list starts on it) gives 0 again.
    std::string once_field, once_mark;
    look_at_key(5, [&] {
        once_field = field_text(du::cd_control);
        once_mark = item(3).substr(18, 1);
    });
    run(du::cd_control, 0, {down, down, enter, enter, esc});
    EXPECT_EQ(once_field, "4    ");
    EXPECT_EQ(once_mark, "Y");
    EXPECT_EQ(word(du::cd_control), 0);
    EXPECT_EQ(field_text(du::cd_control), "0    ");

    // Item 8 of " Letter Quality Off" on 0: 128, and Y at the end of the item.
    std::string heading, eighth;
    look_at_key(4, [&] {  // the list after the choice
        heading = pt::screen_text(list_row, list_column, 20);
        eighth = item(8);
    });
    run(du::cd_letter_quality, 0, {{0, sc::end}, enter, esc});
    EXPECT_EQ(heading, " Letter Quality Off ");
    EXPECT_EQ(eighth, " 8. Shadow        Y ");
    EXPECT_EQ(word(du::cd_letter_quality), 128);
    EXPECT_EQ(field_text(du::cd_letter_quality), "128 ");
}

TEST_F(BitList, BitsWithoutAnItemAreCarriedUnchanged) {
    std::vector<std::string> items;
    look_at_key(2, [&] {
        items.push_back(pt::screen_text(list_row, list_column, 20));
        for (int n = 1; n <= 8; ++n) items.push_back(item(n));
        items.push_back(pt::screen_text(list_row + 9, list_column - 1, 3));
    });
    run(du::cd_reposition, 768, {enter, enter, down, enter, {0, sc::end}, enter, enter, enter, esc});
    // Items 1 twice, 2 once, 8 three times: bits 1 and 7 set, bits 8 and 9 kept.
    EXPECT_EQ(word(du::cd_reposition), 768 | 0x02 | 0x80);
    EXPECT_EQ(field_text(du::cd_reposition), "898 ");
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], "  Reposition These  ");
    EXPECT_EQ(items[1], " 1. Bold          N ");
    EXPECT_EQ(items[3], " 3. Underline     N ");
    EXPECT_EQ(items[9], "\xC0\xC4\xC4");  // eight items and the heading
}

TEST_F(BitList, TheAttributeListsNeedTheTable) {
    std::filesystem::remove(dir() / "quillpad.tbl");
    const std::size_t before = pt::keys_left();
    run(du::cd_reposition, 768, {});
    EXPECT_EQ(word(du::cd_reposition), 768);
    EXPECT_EQ(pt::keys_left(), before);  // the list read no key: Enter and Esc went to the editor
}

TEST(BitListItems, TheMarkStandsAtColumn18WhateverTheTextsLength) {
    EXPECT_EQ(du::bit_list_item(du::BitList::reposition, 1, "", true), " 1." + std::string(15, ' ') + "Y");
    EXPECT_EQ(du::bit_list_item(du::BitList::reposition, 2, "ABCDEFGHIJK", false).substr(0, 20),
              " 2. ABCDEFGHIJK   N ");
    EXPECT_EQ(du::bit_list_item(du::BitList::special_controls, 9, "Method  5", true).substr(0, 20),
              " 9.Method  5      Y ");
}

}  // namespace
