// edit_field: masks, cursor rules, editing keys, insert mode, exit keys, colours.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/video.h"
#include "screen/field.h"
#include "screen/help.h"
#include "screen/help_file.h"

using namespace screen;

namespace {

using FieldTest = ScreenTest;

const int enter_esc[] = {key_enter, key_esc, -1};

// Column of the cursor at each key read, relative to the field's column.
struct CursorLog {
    int column;
    std::vector<int> positions;
    explicit CursorLog(int field_column) : column(field_column) {
        pt::on_key_read([this] {
            int r, c;
            platform::video_get_cursor(r, c);
            positions.push_back(c - column);
        });
    }
};

TEST_F(FieldTest, MaskExpansion) {
    struct Case {
        std::string mask, expanded;
    };
    const Case cases[] = {
        {"%8A", "AAAAAAAA"}, {"%12b", "bbbbbbbbbbbb"}, {"%3A.9", "AAA.9"}, {"99.9", "99.9"},
        {"%", "%"},          {"%A", "%A"},             {"%5", "%5"},        {"%999A", std::string(255, 'A')},
    };
    for (const Case& c : cases) EXPECT_EQ(field_expand_mask(c.mask), c.expanded) << c.mask;
}

TEST_F(FieldTest, ShortValueShowsPaddedAndCursorStartsOnTheLastLetter) {
    CursorLog log(10);
    std::string value = "abc";
    std::string drawn;
    pt::on_key_read([&] {
        int r, c;
        platform::video_get_cursor(r, c);
        log.positions.push_back(c - 10);
        if (drawn.empty()) drawn = pt::screen_text(5, 9, 10);
    });
    push_keys({key_home, key_end, key_enter});
    EXPECT_EQ(edit_field(5, 10, value, "AAAAAAAA", enter_esc, 0x1E, 0x0F, -1), key_enter);
    EXPECT_EQ(drawn, " abc      ");
    EXPECT_EQ(log.positions, (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(value, "abc     ");  // the whole field text, trailing blanks included
    EXPECT_EQ(pt::screen_attr(5, 9), 0x0F);
    EXPECT_EQ(pt::screen_attr(5, 18), 0x0F);
}

TEST_F(FieldTest, FixedCharactersAndDigitMask) {
    CursorLog log(20);
    std::string value = "12.3";
    push_keys({key_right, key_right, key_right, key_left, key_left, key_left, key_left, 'x', key_right, key_right,
               key_delete, key_enter});
    EXPECT_EQ(edit_field(3, 20, value, "99.9", enter_esc, -1, -1, -1), key_enter);
    // Right and Left move only among 0, 1 and 3; the letter is ignored; Del removes the digit at 3.
    EXPECT_EQ(log.positions, (std::vector<int>{3, 3, 3, 3, 1, 0, 0, 0, 0, 1, 3, 3}));
    EXPECT_EQ(value, "12. ");
}

TEST_F(FieldTest, HomeAndEndWithFixedCharacters) {
    // Home goes to position 0 and End to the last position of the field text that is not blank,
    // fixed characters included; there a typed key is ignored until the cursor moves on.
    struct Case {
        std::string mask, value;
        std::vector<int> keys;
        std::vector<int> positions;  // at each key read, the first one before any key
        std::string result;
    };
    const std::vector<Case> cases = {
        {"99.9", "12. ", {key_end, '5', key_right, '5'}, {1, 2, 2, 3, 4}, "12.5"},
        {"(999)", "(12 )", {key_home, '7', key_end, key_backspace}, {2, 0, 0, 4, 3}, "(12 )"},
        {"(999)", "(123)", {key_end, key_backspace, key_home, key_right}, {3, 4, 3, 0, 1}, "(12 )"},
        {"AAAA", "    ", {key_end, 'x'}, {0, 0, 1}, "X   "},
        {"AAAA", "ab", {key_home, key_end}, {1, 0, 1}, "ab  "},
    };
    for (const Case& c : cases) {
        CursorLog log(6);
        std::string value = c.value;
        for (int k : c.keys) push_key(k);
        push_key(key_enter);
        EXPECT_EQ(edit_field(1, 6, value, c.mask, enter_esc, -1, -1, -1), key_enter) << c.mask;
        EXPECT_EQ(log.positions, c.positions) << c.mask << " '" << c.value << "'";
        EXPECT_EQ(value, c.result) << c.mask << " '" << c.value << "'";
        pt::on_key_read(nullptr);
    }
}

TEST_F(FieldTest, TypingFollowsTheMaskCharacter) {
    struct Case {
        std::string mask;
        std::vector<int> keys;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"A", {'x'}, "X"},
        {"a", {'x'}, "x"},
        {"9", {'5'}, "5"},
        {"9", {'q'}, " "},
        {"9999", {'/', '0', '9', ':'}, "09  "},  // every digit, and only digits
        {"a", {177}, " "},          // beyond 176
        {"a", {'~'}, "~"},
        {"AAA", {'a', 'b', 'c', 'd'}, "ABC"},  // after the last position keys are ignored
        {"A", {key_f5}, "?"},       // a key without a character stores its low 8 bits
        {"AA", {key_ctrl_break, 'q'}, "Q "},  // but Ctrl-Break is no key: no zero byte is stored
        {"B9", {'q', '7'}, "Q7"},
        {"b", {'q'}, "q"},
        {"(999)", {'1', '2', '3', '4'}, "(123)"},
    };
    for (const Case& c : cases) {
        std::string value;
        for (int k : c.keys) push_key(k);
        push_key(key_enter);
        EXPECT_EQ(edit_field(2, 2, value, c.mask, enter_esc, -1, -1, -1), key_enter) << c.mask;
        EXPECT_EQ(value, c.result) << c.mask;
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(FieldTest, EditingKeys) {
    struct Case {
        std::string value;
        std::vector<int> keys;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"ABCD", {key_home, key_backspace}, "ABCD"},                  // Backspace at 0 does nothing
        {"ABCD", {key_backspace}, "ABD "},                             // cursor on D: removes C
        {"ABCD", {key_home, key_delete}, "BCD "},
        {"ABCD", {key_home, key_right, key_delete, key_delete}, "AD  "},
        {"ABCD", {key_insert, key_home, 'z'}, "ZABC"},                 // insert: last drops off
        {"AB  ", {key_insert, key_home, 'x', 'y'}, "XYAB"},
        {"ABCD", {key_insert, key_end, 'q'}, "ABCQ"},                  // insert at the last position
        {"ABCD", {key_insert, key_insert, key_home, 'z'}, "ZBCD"},     // insert toggled off again
        {"AB", {key_end, key_right, 'c', key_backspace, key_backspace}, "A   "},
        {"A", {key_right, 'b', 'c', 'd', 'e', key_backspace}, "ABC "},  // typing past the end, then Backspace
    };
    for (const Case& c : cases) {
        std::string value = c.value;
        for (int k : c.keys) push_key(k);
        push_key(key_enter);
        edit_field(0, 1, value, "AAAA", enter_esc, -1, -1, -1);
        EXPECT_EQ(value, c.result) << c.value << " keys " << c.keys.size();
        EXPECT_EQ(pt::screen_text(0, 1, 4), c.result) << c.value;
    }
}

TEST_F(FieldTest, InsertModeRedrawsTheShiftedText) {
    std::string value = "ABC ";
    std::string shown;
    pt::on_key_read([&] { shown = pt::screen_text(0, 1, 4); });
    push_keys({key_insert, key_home, 'z', key_esc});
    EXPECT_EQ(edit_field(0, 1, value, "AAAA", enter_esc, -1, -1, -1), key_esc);
    EXPECT_EQ(shown, "ZABC");
}

TEST_F(FieldTest, EscKeepsTheValueAndExitKeysAreNeverStored) {
    std::string value = "keep";
    push_keys({'x', 'y', key_esc});
    EXPECT_EQ(edit_field(4, 4, value, "aaaa", enter_esc, -1, -1, -1), key_esc);
    EXPECT_EQ(value, "keep");
    EXPECT_EQ(pt::screen_text(4, 4, 4), "keex");  // the screen shows what was typed (from the cursor on p)
    // edit_field_kept takes what was typed on Esc as on any other ending key.
    value = "keep";
    push_keys({'x', 'y', key_esc});
    EXPECT_EQ(edit_field_kept(4, 4, value, "aaaa", {key_enter, key_esc}, -1, -1, -1), key_esc);
    EXPECT_EQ(value, "keex");

    // 'Y' as an exit key ends the field without being stored.
    value = "N";
    push_key('Y');
    EXPECT_EQ(edit_field(24, 44, value, "A", {key_enter, key_esc, 'Y'}, 0x70, 0x70, -1), 'Y');
    EXPECT_EQ(value, "N");
    // Esc that is not an exit key is an ordinary key of an "A" position.
    value = " ";
    push_keys({key_esc, key_enter});
    EXPECT_EQ(edit_field(1, 1, value, "A", {key_enter}, -1, -1, -1), key_enter);
    EXPECT_EQ(value, "\x1B");
}

TEST_F(FieldTest, ColoursMarginAndCursorShapes) {
    platform::video_set_cursor_shape(0x0102);
    screen_init();
    put_text(7, 0, "##########", 0x07);
    std::string value = "ab";
    std::vector<int> shapes;
    std::vector<int> attributes;
    pt::on_key_read([&] {
        shapes.push_back(cursor_get_shape());
        attributes.push_back(pt::screen_attr(7, 3));
    });
    push_keys({key_insert, key_enter});
    edit_field(7, 3, value, "AAAA", enter_esc, -1, -1, -1);
    EXPECT_EQ(shapes, (std::vector<int>{0x0607, 0x0507}));
    EXPECT_EQ(attributes, (std::vector<int>{screen_colour(5), screen_colour(5)}));
    EXPECT_EQ(cursor_get_shape(), 0x0102);  // the start-up shape afterwards
    EXPECT_EQ(pt::screen_text(7, 0, 10), "## ab   ##");
    EXPECT_EQ(pt::screen_attr(7, 2), screen_colour(4));
    EXPECT_EQ(pt::screen_attr(7, 7), screen_colour(4));
    EXPECT_EQ(pt::screen_attr(7, 8), 0x07);

    // "B" masks have no margin.
    put_text(7, 0, "##########", 0x07);
    push_key(key_enter);
    edit_field(7, 3, value, "BBBB", enter_esc, 0x1E, 0x0F, -1);
    EXPECT_EQ(pt::screen_text(7, 0, 10), "###ab  ###");
}

TEST_F(FieldTest, AltHShowsTheFieldsTopicAndEditingGoesOn) {
    ASSERT_EQ(help_write_files("forg.kst", {"Type the forms directory"}), 0);
    help_set_file("forg.kst");
    std::string value = "ab";
    std::vector<std::string> screens;
    pt::on_key_read([&] { screens.push_back(pt::screen_dump()); });
    push_keys({key_alt_h, key_esc, 'c', key_enter});
    EXPECT_EQ(edit_field(24, 30, value, "AAAA", enter_esc, 0x70, 0x70, 0), key_enter);
    EXPECT_EQ(value, "aC  ");  // the cursor stayed on the b
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[1].find("Type the forms directory"), std::string::npos) << screens[1];
    EXPECT_EQ(screens[2].find("Type the forms directory"), std::string::npos) << screens[2];
}

TEST_F(FieldTest, AltHWithoutTopicDoesNothing) {
    std::string value = "a";
    push_keys({key_alt_h, key_enter});
    edit_field(0, 1, value, "AA", enter_esc, -1, -1, -1);
    EXPECT_EQ(value, "a ");
}

}  // namespace
