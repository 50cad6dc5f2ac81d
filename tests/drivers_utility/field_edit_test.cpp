// The field editor: moving by the neighbour tables of both screens, and what Enter does on each
// kind of field.
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "drivers_utility/change_driver_screen.h"
#include "drivers_utility/features_screen.h"
#include "platform/bytes.h"
#include "tests/drivers_utility/screen_fixture.h"
#include "windows/prompt.h"

namespace {

namespace du = drivers_utility;
using namespace screen_test;

constexpr uint8_t highlight = 0x68;  // role 5 of the main window in colour mode

// Looks a field up by name, so the tables below can name fields without depending on their order
// in the field tables.
int index_of(std::span<const du::Field> fields, const std::string& name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (name == fields[i].name) return static_cast<int>(i);
    // ADD_FAILURE fails the test but does not stop it, so 0 is returned to keep the callers'
    // direct indexing in range. After a misspelt name the rest of the case runs on the first
    // field, and its later failures mean nothing.
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Each field and where Up, Down, Left, Right and Tab take the cursor from it.
struct Moves {
    const char* from;
    // The order is that of Key::column in the test below: Up 0, Down 1, Left 2, Right 3, Tab 4.
    // Shift+Tab has no entry of its own because it is expected to land where Tab does.
    const char* to[5];
};
// Moves do not have to reverse: Right from Attribute 3 goes to Portrait FINAL, but Left from there
// goes to Attribute 2. Each direction therefore needs its own entry. Rows are found by name, so
// their order is free, but there must be as many as the screen has fields.
const Moves features_moves[] = {
    {"Attribute 1", {"Cancel", "Attribute 2", "Sideways DRAFT", "Portrait DRAFT", "Portrait FINAL"}},
    {"Attribute 2", {"Attribute 1", "Attribute 3", "Sideways FINAL", "Portrait FINAL", "Portrait FINAL"}},
    {"Attribute 3", {"Attribute 2", "Attribute 4", "Sideways FINAL", "Portrait FINAL", "Portrait FINAL"}},
    {"Attribute 4", {"Attribute 3", "Attribute 5", "LPI 6", "CPI 10", "Portrait FINAL"}},
    {"Attribute 5", {"Attribute 4", "Attribute 6", "LPI 6", "CPI 10", "Portrait FINAL"}},
    {"Attribute 6", {"Attribute 5", "Attribute 7", "LPI 8", "CPI 12", "Portrait FINAL"}},
    {"Attribute 7", {"Attribute 6", "Attribute 8", "Copies", "CPI 15", "Portrait FINAL"}},
    {"Attribute 8", {"Attribute 7", "Portrait DRAFT", "Cancel", "CPI 17", "Portrait FINAL"}},
    {"Portrait FINAL", {"Portrait DRAFT", "CPI 10", "Attribute 2", "Sideways FINAL", "CPI 10"}},
    {"Sideways FINAL", {"Sideways DRAFT", "LPI 6", "Portrait FINAL", "Attribute 2", "CPI 10"}},
    {"Portrait DRAFT", {"Attribute 8", "Portrait FINAL", "Attribute 1", "Sideways DRAFT", "LPI 6"}},
    {"Sideways DRAFT", {"CPI 17", "Sideways FINAL", "Portrait DRAFT", "Attribute 1", "LPI 6"}},
    {"CPI 10", {"Portrait FINAL", "CPI 12", "Attribute 5", "LPI 6", "Portrait DRAFT"}},
    {"CPI 12", {"CPI 10", "CPI 15", "Attribute 6", "LPI 8", "Portrait DRAFT"}},
    {"CPI 15", {"CPI 12", "CPI 17", "Attribute 7", "Copies", "Portrait DRAFT"}},
    {"CPI 17", {"CPI 15", "Sideways DRAFT", "Attribute 8", "Cancel", "Portrait DRAFT"}},
    {"LPI 6", {"Sideways FINAL", "LPI 8", "CPI 10", "Attribute 5", "Attribute 1"}},
    {"LPI 8", {"LPI 6", "Copies", "CPI 12", "Attribute 6", "Attribute 1"}},
    {"Copies", {"LPI 8", "Cancel", "CPI 15", "Attribute 7", "Attribute 1"}},
    {"Cancel", {"Copies", "Attribute 1", "CPI 17", "Attribute 8", "Attribute 1"}},
};
// A field that names itself as the target is one where the key leaves the cursor in place, such as
// Left on TIMEOUT or Right on PORTRAIT FINAL.
const Moves change_driver_moves[] = {
    {"WIDTH", {"Landscape GRAPH VERT", "CPI whole part", "Landscape GRAPH VERT", "HEIGHT", "CPI whole part"}},
    {"HEIGHT", {"WIDTH", "CPI whole part", "WIDTH", "PORTRAIT DRAFT", "CPI whole part"}},
    {"CPI whole part", {"HEIGHT", "TIMEOUT", "CPI whole part", "CPI fraction", "TIMEOUT"}},
    {"CPI fraction", {"HEIGHT", "TIMEOUT", "CPI whole part", "Graphics DRAFT HORIZ", "TIMEOUT"}},
    {"TIMEOUT", {"CPI whole part", "BAUD", "TIMEOUT", "Portrait TEXT HORIZ", "BAUD"}},
    {"BAUD", {"TIMEOUT", "PARITY", "BAUD", "STOP Bits", "CONTROL"}},
    {"PARITY", {"BAUD", "CONTROL", "PARITY", "DATA Bits", "CONTROL"}},
    {"STOP Bits", {"TIMEOUT", "DATA Bits", "BAUD", "Portrait TEXT HORIZ", "CONTROL"}},
    {"DATA Bits", {"STOP Bits", "LTR. QUAL.", "PARITY", "Portrait TEXT HORIZ", "CONTROL"}},
    {"CONTROL", {"PARITY", "REPOSITION", "CONTROL", "REPOSITION", "PORTRAIT DRAFT"}},
    {"REPOSITION", {"PARITY", "LTR. QUAL.", "CONTROL", "LTR. QUAL.", "PORTRAIT DRAFT"}},
    {"LTR. QUAL.", {"DATA Bits", "PORTRAIT DRAFT", "REPOSITION", "Landscape GRAPH VERT", "PORTRAIT DRAFT"}},
    {"PORTRAIT DRAFT", {"LTR. QUAL.", "LANDSCAPE DRAFT", "HEIGHT", "PORTRAIT FINAL", "Graphics DRAFT HORIZ"}},
    {"LANDSCAPE DRAFT", {"PORTRAIT DRAFT", "Graphics DRAFT HORIZ", "HEIGHT", "LANDSCAPE FINAL", "Graphics DRAFT HORIZ"}},
    {"PORTRAIT FINAL", {"LTR. QUAL.", "LANDSCAPE FINAL", "PORTRAIT DRAFT", "PORTRAIT FINAL", "Graphics DRAFT HORIZ"}},
    {"LANDSCAPE FINAL", {"PORTRAIT FINAL", "Graphics DRAFT HORIZ", "LANDSCAPE DRAFT", "LANDSCAPE FINAL", "Graphics DRAFT HORIZ"}},
    {"Graphics DRAFT HORIZ", {"LANDSCAPE DRAFT", "Graphics DRAFT VERT", "TIMEOUT", "Graphics DRAFT HORIZ", "Portrait TEXT HORIZ"}},
    {"Graphics DRAFT VERT", {"Graphics DRAFT HORIZ", "Graphics FINAL HORIZ", "TIMEOUT", "Graphics DRAFT VERT", "Portrait TEXT HORIZ"}},
    {"Graphics FINAL HORIZ", {"Graphics DRAFT VERT", "Graphics FINAL VERT", "TIMEOUT", "Graphics FINAL HORIZ", "Portrait TEXT HORIZ"}},
    {"Graphics FINAL VERT", {"Graphics FINAL HORIZ", "Portrait TEXT HORIZ", "TIMEOUT", "Graphics FINAL VERT", "Portrait TEXT HORIZ"}},
    {"Portrait TEXT HORIZ", {"Graphics FINAL VERT", "Portrait TEXT VERT", "STOP Bits", "Portrait TEXT HORIZ", "WIDTH"}},
    {"Portrait TEXT VERT", {"Portrait TEXT HORIZ", "Portrait GRAPH HORIZ", "STOP Bits", "Portrait TEXT VERT", "WIDTH"}},
    {"Portrait GRAPH HORIZ", {"Portrait TEXT VERT", "Portrait GRAPH VERT", "STOP Bits", "Portrait GRAPH HORIZ", "WIDTH"}},
    {"Portrait GRAPH VERT", {"Portrait GRAPH HORIZ", "Landscape TEXT HORIZ", "STOP Bits", "Portrait GRAPH VERT", "WIDTH"}},
    {"Landscape TEXT HORIZ", {"Portrait GRAPH VERT", "Landscape TEXT VERT", "STOP Bits", "Landscape TEXT HORIZ", "WIDTH"}},
    {"Landscape TEXT VERT", {"Landscape TEXT HORIZ", "Landscape GRAPH HORIZ", "STOP Bits", "Landscape TEXT VERT", "WIDTH"}},
    {"Landscape GRAPH HORIZ", {"Landscape TEXT VERT", "Landscape GRAPH VERT", "STOP Bits", "Landscape GRAPH HORIZ", "WIDTH"}},
    {"Landscape GRAPH VERT", {"Landscape GRAPH HORIZ", "WIDTH", "STOP Bits", "Landscape GRAPH VERT", "WIDTH"}},
};

// Runs the editor on the driver screen's 54-byte head. A test queues all its keys first, ending
// with the Esc that leaves the editor, then calls run_head, which returns only when the keys have
// been worked through. Edits are made in head itself, so the test reads the outcome from there,
// from the screen and from the returned result.
class FieldEdit : public UtilityScreen {
protected:
    // Runs the editor on a head from printer 1 of the fixture, from the named field.
    du::FieldEditResult run_head(const std::string& from, int printer_type_place = -1) {
        // printer_type_place is a byte offset into the head, in the same unit as Field::place, and
        // not a word number: 2 means the word that word(1) reads.
        return du::field_edit(du::change_driver_fields, head, index_of(du::change_driver_fields, from),
                              printer_type_place);
    }
    // Takes a word number and reads two bytes, low byte first: word 1 is bytes 2 and 3.
    uint16_t word(int w) const { return platform::read_le16(head.data() + 2 * w); }
    // Draws every value of the head. The number test needs this because it also compares the
    // screen after a prompt was left with Esc, when the text expected there is the one that stood
    // before.
    void show_all() {
        for (const du::Field& f : du::change_driver_fields) du::field_show(f, head);
    }

    // 27 words of two bytes fill the 54 bytes. gtest builds a new fixture object for each test, so
    // edits made by one test do not reach the next; within a test they stay until written back.
    std::array<uint8_t, 54> head = [] {
        std::array<uint8_t, 54> h{};
        for (int w = 0; w < 27; ++w) platform::write_le16(h.data() + 2 * w, fixture::head_word(1, w));
        return h;
    }();
};

// Runs every pairing of a starting field with a key on both screens, one editor call for each.
// Beyond the landing field it checks that the highlight moved along and that moving alone does not
// count as an edit.
TEST_F(FieldEdit, EveryKeyLandsOnTheNeighbourOfTheTable) {
    struct Screen {
        std::span<const du::Field> fields;
        std::span<const Moves> moves;
        // Size in bytes of the record the fields point into: 129 for the features screen, 54 for
        // the driver head.
        std::size_t record_size;
    } screens[] = {{du::features_fields, features_moves, 129},
                   {du::change_driver_fields, change_driver_moves, 54}};
    // Tab and Shift+Tab share one scan code and differ only in the character, '\t' against 0. Both
    // are listed so that an editor looking at the character alone would fail here.
    struct Key {
        const char* name;
        uint8_t scan;
        uint8_t ascii;
        int column;  // into Moves::to
    } keys[] = {{"Up", sc::up, 0, 0},      {"Down", sc::down, 0, 1}, {"Left", sc::left, 0, 2},
                {"Right", sc::right, 0, 3}, {"Tab", sc::tab, '\t', 4}, {"Shift+Tab", sc::tab, 0, 4}};
    for (const Screen& s : screens) {
        // Stops the test if a field was added to or removed from a screen without its row of
        // moves, which would otherwise go unchecked.
        ASSERT_EQ(s.moves.size(), s.fields.size());
        // Zeros are enough since no key used here changes or reads out a value.
        std::vector<uint8_t> record(s.record_size, 0);
        for (const Moves& m : s.moves) {
            for (const Key& k : keys) {
                SCOPED_TRACE(std::string(m.from) + " " + k.name);
                // One key to move and one Esc to leave, so r.last is the field reached by exactly
                // one move.
                pt::keys_push_scan(k.scan, k.ascii);
                type("\x1b");
                du::FieldEditResult r = du::field_edit(s.fields, record, index_of(s.fields, m.from));
                const int expected = index_of(s.fields, m.to[k.column]);
                EXPECT_EQ(r.last, expected) << "landed on " << s.fields[static_cast<std::size_t>(r.last)].name;
                EXPECT_FALSE(r.edited);
                const du::Field& f = s.fields[static_cast<std::size_t>(expected)];
                for (int c = 0; c < f.width; ++c) EXPECT_EQ(main_attr(f.row, f.column - 1 + c), highlight);
                // Where the key leaves the cursor in place the starting field is rightly still
                // highlighted, so the old field is checked only after a real move.
                if (r.last != index_of(s.fields, m.from)) {
                    const du::Field& old = s.fields[static_cast<std::size_t>(index_of(s.fields, m.from))];
                    EXPECT_NE(main_attr(old.row, old.column - 1), highlight);
                }
                // The editor returns with the last field still highlighted. It is cleared here, or
                // a bar left from this case could satisfy or spoil the checks of the next.
                du::field_highlight(f, false);
            }
        }
    }
}

// Follows a typed number through the prompt to the stored word and the screen. The range in the
// prompt is only text: 999 is stored under (0 - 255). The word keeps the low 16 bits, so 99999
// becomes 99999 - 65536 = 34463 and -12 becomes 65536 - 12 = 0xFFF4. The screen shows the text as
// typed, so 99999 stays visible although 34463 is stored.
TEST_F(FieldEdit, NumberPromptsStoreWhatIsTypedAsASixteenBitWord) {
    struct Case {
        const char* field;
        const char* keys;
        const char* prompt;
        uint16_t stored;
        const char* shown;  // at the field's column after the prompt
    } cases[] = {
        {"TIMEOUT", "999\r", " Type in new value (0 - 255) : ", 999, "999 "},
        {"WIDTH", "99999\r", " Type in new value (0 - 32727) : ", 34463, "99999"},
        {"WIDTH", "-12\r", " Type in new value (0 - 32727) : ", 0xFFF4, "-12  "},
        {"CPI whole part", "123\r", " Type in new value  (0 - 99) : ", 12, "12"},  // a third digit beeps
        {"CPI fraction", "98765\r", " Type in new value  (0 - 9999) : ", 9876, "9876"},
        {"PORTRAIT DRAFT", "\r", " Type in new value  (0 - 99) : ", 12, "12"},  // the starting text kept
        {"TIMEOUT", "\x1b", " Type in new value (0 - 255) : ", 101, "101 "},      // Esc: value and text stay
        // A starting text longer than the prompt's characters is taken whole.
        {"Graphics DRAFT HORIZ", "\r", " Type in new value (0 - 32727) : ", 0x869F, "-31073"},
        {"Portrait TEXT VERT", "\x1b", " Type in new value (0 - 32727) : ", 0xFFFB, "-5  "},
        {"Portrait TEXT VERT", "\r", " Type in new value (0 - 32727) : ", 0xFFFB, "-5  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.keys);
        // Puts the fixture's values back on the screen, as the case before may have left its own
        // text in the same field.
        show_all();
        const du::Field& f = du::change_driver_fields[static_cast<std::size_t>(index_of(du::change_driver_fields, c.field))];
        // place counts bytes and word() counts words, hence the halving.
        const int w = f.place / 2;
        const uint16_t before = word(w);
        std::string prompt_row;
        // The first key is the Enter that opens the prompt, so at the second key the prompt is up
        // and still holds its starting text.
        look_at_key(2, [&] { prompt_row = status_text(); });
        type("\r");
        type(c.keys);
        // This Esc leaves the editor. In the cases whose own keys are an Esc, that first one
        // closes only the prompt.
        type("\x1b");
        du::FieldEditResult r = run_head(c.field);
        // Opening a prompt is enough to count as edited, even when Esc or a plain Enter leaves the
        // value as it was.
        EXPECT_TRUE(r.edited);
        EXPECT_EQ(prompt_row.substr(0, std::string(c.prompt).size()), c.prompt);
        // The prompt starts from the value as signed decimal.
        std::string start = std::to_string(static_cast<int16_t>(before));
        // The cast makes words from 0x8000 up negative: 0x869F is 34463 unsigned and starts the
        // prompt as -31073.
        EXPECT_EQ(prompt_row.substr(std::string(c.prompt).size(), start.size()), start);
        EXPECT_EQ(word(w), c.stored);
        EXPECT_EQ(main_text(f.row, f.column, static_cast<int>(std::string(c.shown).size())), c.shown);
        EXPECT_EQ(status_text().substr(1, 23), "To Move:Use Cursor Keys");  // the help line is back
        // Restores the word for later cases on the same field: TIMEOUT is set to 999 in the first
        // case and must be 101 again when the Esc case comes.
        platform::write_le16(head.data() + 2 * w, fixture::head_word(1, w));
    }
}

// The cursor stands on WIDTH, yet the answer goes to the word at the given place: Alt+C acts on
// the printer type from whatever field the editor is on.
TEST_F(FieldEdit, AltCAsksForThePrinterTypeOnlyWhereTheScreenHasOne) {
    std::string prompt_row;
    look_at_key(2, [&] { prompt_row = status_text(); });
    pt::keys_push_scan(46);  // Alt+C
    type("42\r\x1b");
    // Byte offset 2 is word 1, the one checked for 42 below.
    du::FieldEditResult r = run_head("WIDTH", 2);
    EXPECT_TRUE(r.edited);
    EXPECT_EQ(prompt_row.substr(0, 33), " Type in Printer Type (0 - 99) : ");
    EXPECT_EQ(word(1), 42);

    // The features call passes no place for a printer type. The same key must then open no prompt:
    // the Esc after it ends the editor, nothing counts as edited and all 129 bytes stay zero.
    std::vector<uint8_t> record(129, 0);
    pt::keys_push_scan(46);
    type("\x1b");
    r = du::field_edit(du::features_fields, record, 0);
    EXPECT_FALSE(r.edited);
    EXPECT_EQ(record, std::vector<uint8_t>(129, 0));
}

// A click is no alarm: only the error tones reach the terminal's bell.
TEST_F(FieldEdit, EveryKeyButEscClicksAndHighCharactersSoundTheErrorTone) {
    pt::keys_push(platform::Key{0x80, 0});
    pt::keys_push(platform::Key{0xE9, 0});
    type("a");
    pt::keys_push_scan(sc::f5);
    type("\x1b");
    du::FieldEditResult r = run_head("WIDTH");
    EXPECT_FALSE(r.edited);
    // WIDTH is field 0, so none of these keys moved the cursor.
    EXPECT_EQ(r.last, 0);
    // Five keys are read and all but the Esc click, which makes four. The two characters from 0x80
    // up also sound the error tone, and only those two tones ring the bell.
    EXPECT_EQ(tones(275, 230), 4);
    EXPECT_EQ(tones(7000, 5000), 2);
    EXPECT_EQ(pt::bells(), 2);
}

TEST_F(FieldEdit, TheHelpLineAndTheCursorStandAtTheStartingField) {
    std::string help;
    int cursor_row = -1, cursor_column = -1;
    // Looks before the first key is handled, so this is the state the editor sets up on entry.
    look_at_key(1, [&] {
        help = status_text();
        platform::video_get_cursor(cursor_row, cursor_column);
    });
    type("\x1b");
    run_head("HEIGHT");
    EXPECT_EQ(help, " To Move:Use Cursor Keys                [Enter]:Edit                 [Esc]:Exit ");
    EXPECT_EQ(cursor_row, 7 + 2);
    EXPECT_EQ(cursor_column, 30 + 1);
}

// Runs the editor on a features record, with the feature bits in the word at byte 31 and the first
// attribute name in the twelve bytes from 33.
class FeatureFields : public UtilityScreen {
protected:
    // A copy of the first 129-byte record of the fixture's table, so before_ stays as the original
    // to compare with. The base class is constructed first, which is why its member can be used in
    // this initializer.
    std::vector<uint8_t> record = std::vector<uint8_t>(before_.table.begin(), before_.table.begin() + 129);
    uint16_t features() const { return platform::read_le16(record.data() + 31); }
};

// Enter flips the field's bit with no prompt, so two in a row must restore the word and a single
// one must change exactly one bit.
TEST_F(FeatureFields, EnterTogglesOnlyTheFieldsOwnBit) {
    struct Case {
        const char* field;
        int bit;
    } cases[] = {{"Portrait FINAL", 0}, {"Sideways FINAL", 1}, {"Portrait DRAFT", 2},
                 {"Sideways DRAFT", 3}, {"CPI 10", 4},         {"CPI 12", 5},
                 {"CPI 15", 6},         {"CPI 17", 7},         {"LPI 6", 8},
                 {"LPI 8", 9},          {"Copies", 10},        {"Cancel", 11}};
    // 0x0555 sets the even bits from 0 to 10, so neighbouring fields start in opposite states.
    // 0xF000 clears all twelve field bits and sets the four that no field here owns, which must
    // survive the toggling.
    for (uint16_t start : {uint16_t{0x0555}, uint16_t{0xF000}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            platform::write_le16(record.data() + 31, start);
            const du::Field& f = du::features_fields[static_cast<std::size_t>(index_of(du::features_fields, c.field))];
            const bool was_set = (start >> c.bit) & 1;
            std::string shown_once;
            // Taken at the second key, between the two Enters, when the bit has been flipped once.
            look_at_key(2, [&] { shown_once = main_text(f.row, f.column, 3); });
            type("\r\r\x1b");
            du::FieldEditResult r = du::field_edit(du::features_fields, record, index_of(du::features_fields, c.field));
            EXPECT_TRUE(r.edited);
            EXPECT_EQ(shown_once, was_set ? "NO " : "YES");
            EXPECT_EQ(main_text(f.row, f.column, 3), was_set ? "YES" : "NO ");
            EXPECT_EQ(features(), start);  // twice is back where it was

            type("\r\x1b");
            du::field_edit(du::features_fields, record, index_of(du::features_fields, c.field));
            // For CPI 10, bit 4, the word goes from 0x0555 to 0x0545, and from 0xF000 to 0xF010.
            EXPECT_EQ(features(), start ^ (1u << c.bit));
        }
    }
}

TEST_F(FeatureFields, AnAttributeNameIsRewrittenInItsFirstElevenBytesOnly) {
    const du::Field& f = du::features_fields[du::attribute_1];
    std::string prompt_row;
    look_at_key(2, [&] { prompt_row = status_text(); });
    type("\rItalic\r\x1b");
    du::field_edit(du::features_fields, record, du::attribute_1);
    EXPECT_EQ(prompt_row.substr(0, 23), " Type Attribute Name : ");
    // Six letters and five blanks fill the eleven bytes of the name; the dot is the twelfth byte
    // of the record's field, which the edit must leave alone.
    EXPECT_EQ(std::string(record.begin() + 33, record.begin() + 45), "Italic     .");
    EXPECT_EQ(main_text(f.row, f.column, 12), "Italic     .");

    // Twelve characters: the twelfth beeps. Characters outside the name set beep too.
    type("\rABCDEFGHIJKL*\r\x1b");
    du::field_edit(du::features_fields, record, du::attribute_1);
    EXPECT_EQ(std::string(record.begin() + 33, record.begin() + 45), "ABCDEFGHIJK.");

    // Esc at the prompt leaves the name.
    type("\rXY\x1b\x1b\x1b");
    du::FieldEditResult r = du::field_edit(du::features_fields, record, du::attribute_1);
    // As with the numbers, having opened the prompt counts as edited although the name was kept.
    EXPECT_TRUE(r.edited);
    EXPECT_EQ(std::string(record.begin() + 33, record.begin() + 45), "ABCDEFGHIJK.");
    // The bytes after the first name must still be the fixture's after all three edits.
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 45, record.end()),
              std::vector<uint8_t>(before_.table.begin() + 45, before_.table.begin() + 129));
}

}  // namespace
