// Character redefinition: the list and range texts, and the file bytes each kind of change saves.
#include <gtest/gtest.h>

#include <functional>

#include "drivers_utility/print_listing.h"
#include "drivers_utility/redefine_screen.h"
#include "printer_files/controls_file.h"
#include "tests/drivers_utility/screen_fixture.h"
#include "tests/drivers_utility/section_fixture.h"

namespace {

namespace du = drivers_utility;
namespace pf = printer_files;
using namespace screen_test;

// Builds the expected text of one entry, 29 characters long. S and P are placeholders that are
// overwritten after formatting, at index 5 and at 29 - 7 = 22, so sn and p must have at most three
// digits to keep P at that place.
std::string entry(char s, int sn, int p, char pc, char separator) {
    char text[64];
    std::snprintf(text, sizeof text, "     S     %-3d\xB3 %-3d   P     %c", sn, p, separator);
    std::string out = text;
    out[5] = s;
    out[out.size() - 7] = pc;
    return out;
}

TEST(RedefinitionLists, TwoEntriesARowUnderEachHeading) {
    // The index is the old character and the value the new one, with 0 for no entry, so the
    // section has to start zeroed. Entries are listed by rising code: 7, 65, 196. The left entry
    // of a row ends in 0xBA and the right one in a blank.
    pf::ControlsSection s{};
    s.regular['A'] = 'B';
    s.regular[196] = s.bold[196] = '-';
    s.regular[7] = 200;  // a control character shows as its glyph
    s.bold[10] = '!';
    const std::vector<std::string> lines = du::redefinition_lines(s);
    const std::string headings = "  Old Char  #   #  New char    Old Char  #   #  New char  ";
    const std::vector<std::string> expected = {
        "                  Regular  Characters               ",
        headings,
        "",
        entry('\x07', 7, 200, '\xC8', '\xBA') + entry('A', 65, 66, 'B', ' '),
        entry('\xC4', 196, 45, '-', '\xBA'),
        "",
        "                    Bold  Characters                ",
        headings,
        "",
        entry('\x0A', 10, 33, '!', '\xBA') + entry('\xC4', 196, 45, '-', '\xBA'),
    };
    EXPECT_EQ(lines, expected);

    pf::ControlsSection twelve{};
    for (int c = 0; c < 12; ++c) twelve.regular[static_cast<std::size_t>(65 + c)] = static_cast<uint16_t>(97 + c);
    const std::vector<std::string> rows = du::redefinition_lines(twelve);
    // Two entries a row put the eleventh, 65 + 10 = 75 or K, at the start of the sixth row.
    EXPECT_EQ(rows[8].substr(0, 6), "     K");   // six rows of two: 3 to 8
    EXPECT_EQ(rows[9], "");
    // After a full last row the bold title comes three rows below it (8 and 11); after a
    // half-filled one it comes two rows below (4 and 6 above).
    EXPECT_EQ(rows[11].substr(20, 4), "Bold");

    pf::ControlsSection full{};
    for (int c = 1; c <= 254; ++c) full.regular[static_cast<std::size_t>(c)] = full.bold[static_cast<std::size_t>(c)] = 1;
    full.bold[3] = 2;
    // Three heading rows and 127 rows of entries, two blank rows because the last row is full,
    // then three and 127 again: 262.
    EXPECT_EQ(du::redefinition_lines(full).size(), 262u);
}

TEST(RedefinitionLists, RangeItemsInUseAndFree) {
    // The literal is broken before Bld because B is a hex digit and would be read as part of the
    // \xDD escape.
    EXPECT_EQ(du::range_heading(), " Ascii Ranges \xDDReg:   #   Char \xDD" "Bld:   #   Char ");
    EXPECT_EQ(du::range_heading().size(), 48u);
    EXPECT_EQ(du::range_item_text(1, {}), "1.( 0 -31 )   \xDD    \xBA     \xB3     \xDD    \xBA     \xB3    ");
    // The first field, 255, marks the range as in use. The second and third are the regular and
    // bold characters, each shown as a number and as its glyph.
    EXPECT_EQ(du::range_item_text(3, {255, 179, 61, 16}),
              "3.(179-218)   \xDD    \xBA 179 \xB3  \xB3  \xDD    \xBA  61 \xB3  =");
    // The value is held unsigned as 65531 but shown as -5, and its glyph is the low byte, 0xFB.
    EXPECT_EQ(du::range_item_text(4, {255, static_cast<uint16_t>(-5), 0, 32}).substr(19, 10), "\xBA  -5 \xB3  \xFB");
}

using RedefineScreen = fixture::SectionScreen;

TEST_F(RedefineScreen, EachChangeSavesItsEntriesAndLoadsBack) {
    struct Case {
        const char* what;
        int printer;
        // In the scripts Enter opens the change, 1 chooses single characters and 2 the ranges.
        // After 1 comes 1 for regular, 2 for bold or 3 for both, so "\r13196\r45\r" sets 196 to 45
        // in both tables.
        std::function<void()> keys;
        std::function<void(pf::ControlsSection&)> change;
        std::vector<uint8_t> file_end;  // the section's last entries and its end mark
    } cases[] = {
        {"196 as 45 for both: one entry of kind 3", 3, [] { type("\r13196\r45\r"); },
         [](pf::ControlsSection& s) { s.regular[196] = s.bold[196] = 45; }, {0xFF, 196, 45, 3, 0xFE}},
        {"regular 45 and bold 61: kinds 1 and 2", 3, [] { type("\r11196\r45\r\r12196\r61\r"); },
         [](pf::ControlsSection& s) { s.regular[196] = 45; s.bold[196] = 61; },
         {0xFF, 196, 45, 1, 0xFF, 196, 61, 2, 0xFE}},
        {"0 clears", 1, [] { type("\r11179\r0\r\r13196\r0\r"); },
         [](pf::ControlsSection& s) { s.regular[179] = 0; s.regular[196] = s.bold[196] = 0; },
         {60, 4, 255, 0, 127, 128, 0xFF, 1, 254, 1, 0xFF, 205, '=', 2, 0xFE}},
        {"300 is stored as a blank", 3, [] { type("\r1165\r300\r"); },
         [](pf::ControlsSection& s) { s.regular[65] = 32; }, {0xFF, 65, 32, 1, 0xFE}},
        {"255 is stored as a blank too, 254 as itself", 3, [] { type("\r1165\r255\r\r1166\r254\r"); },
         [](pf::ControlsSection& s) { s.regular[65] = 32; s.regular[66] = 254; },
         {0xFF, 65, 32, 1, 0xFF, 66, 254, 1, 0xFE}},
        {"an old character outside 1-254 changes nothing saved", 3, [] { type("\r11255\r7\r\r11-3\r7\r"); },
         [](pf::ControlsSection&) {}, {'b', ' ', ' ', 0xFE}},
        {"range 3 with 179 and Esc at the bold prompt", 3,
         [] {
             type("\r2");
             // The list of ranges opens on range 1, so two steps down reach range 3.
             press(sc::down);
             press(sc::down);
             // The first Esc answers the bold prompt, and bold then takes the regular 179. The
             // second leaves the list of ranges.
             type("\r179\r\x1b\x1b");
         },
         [](pf::ControlsSection& s) { s.ranges[2] = {255, 179, 179, 16}; }, {' ', ' ', 0xFF, 179, 179, 16, 0xFE}},
        {"range 1 in use cleared at its regular prompt", 2, [] { type("\r2\r0\r\x1b"); },
         [](pf::ControlsSection& s) { s.ranges[0] = {}; }, {39, 1, 12, 0xFF, 179, 179, 16, 0xFE}},
        {"range 2 with a bold of its own", 2, [] { type("\r2"); press(sc::down); type("\r200\r201\r\x1b"); },
         [](pf::ControlsSection& s) { s.ranges[1] = {255, 200, 201, 8}; },
         {0xFF, 32, 33, 4, 0xFF, 200, 201, 8, 0xFF, 179, 179, 16, 0xFE}},
    };
    for (const Case& c : cases) {
        // The case before has saved its change, so each case starts from fresh files.
        fixture::write(dir(), files_);
        pick(c.printer);
        c.keys();
        // Esc leaves the screen and y answers its save question.
        type("\x1by");
        du::redefine_screen();
        EXPECT_EQ(pt::keys_left(), 0u) << c.what;
        pf::ControlsSection expected = sections_[static_cast<std::size_t>(c.printer - 1)];
        c.change(expected);
        std::vector<uint8_t> file = files_.controls;
        // The expected file is made with the program's own encoder, which would hide an encoding
        // error common to both sides. The bytes in file_end are written by hand to catch that.
        ASSERT_EQ(pf::controls_bytes_save(file, c.printer, pf::controls_section_bytes(expected)), 0);
        EXPECT_EQ(controls(), file) << c.what;
        const std::vector<uint8_t> saved = controls();
        ASSERT_GE(saved.size(), c.file_end.size());
        // The comparison is made at the end of the file for printers 1 and 2 too, so a saved
        // section has to stand last whichever printer it belongs to.
        EXPECT_EQ(std::vector<uint8_t>(saved.end() - static_cast<std::ptrdiff_t>(c.file_end.size()), saved.end()),
                  c.file_end)
            << c.what;
        pf::ControlsView v;
        ASSERT_EQ(pf::controls_open(c.printer, true, v), c.printer);
        // The section read back is compared through the texts the screen shows, first the
        // character lists and then the range items.
        EXPECT_EQ(du::redefinition_lines(v.section), du::redefinition_lines(expected)) << c.what;
        for (int k = 0; k < pf::range_count; ++k)
            EXPECT_EQ(du::range_item_text(k + 1, v.section.ranges[static_cast<std::size_t>(k)]),
                      du::range_item_text(k + 1, expected.ranges[static_cast<std::size_t>(k)]))
                << c.what;
    }
}

// Printer 3's section, the last of the file, written out in full after one change.
TEST_F(RedefineScreen, ASavedChangeWritesTheSectionByteForByte) {
    pick(3);
    type("\r13196\r45\r\x1by");
    du::redefine_screen();
    const std::size_t at = fixture::printer3_section_offset(files_.controls);
    // What stands before printer 3's section must come through the save unchanged.
    std::vector<uint8_t> expected(files_.controls.begin(), files_.controls.begin() + static_cast<std::ptrdiff_t>(at));
    expected.insert(expected.end(), fixture::printer3_head_bytes.begin(), fixture::printer3_head_bytes.end());
    const std::vector<uint8_t> entries = {5,   2,   ' ', ' ', 6,   2,   '\'', '\'', 7,   1,  '"', 56, 7,
                                          ' ', ' ', 'a', ' ', 'b', ' ', ' ',  0xFF, 196, 45, 3,   0xFE};
    expected.insert(expected.end(), entries.begin(), entries.end());
    EXPECT_EQ(controls(), expected);
}

TEST_F(RedefineScreen, ShowsTheListsAtRow5Column8AndAsksBeforeSaving) {
    std::vector<std::string> rows;
    std::string help, question;
    // Read 1 takes the key that picks the printer and read 2 is the first at the lists. The rows
    // are therefore those of the file, before 200 is changed to 201.
    look_at_key(2, [&] {
        for (int r = 0; r < 4; ++r) rows.push_back(pt::screen_text(5 + r, 8, 60));
        help = status_text();
    });
    pick(1);
    type("\r11200\r201\r");
    type("\x1b");                // the save question: Esc goes back to the same tables
    type("\x1b");                // leaving again without a change still asks
    type("\x1bn");
    du::redefine_screen();
    // The screen gives 60 columns with trailing blanks, while the list rows are shorter.
    auto pad = [](std::string s) { s.resize(60, ' '); return s; };
    EXPECT_EQ(rows[0], pad("                  Regular  Characters               "));
    EXPECT_EQ(rows[3], pad(entry('\x01', 1, 254, '\xFE', '\xBA') + entry('\xB3', 179, 124, '|', ' ')));
    EXPECT_EQ(help, " To View:Use Cursor Keys     [Enter]:Change     [ALT][P]:Print       [Esc]:Exit ");
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_EQ(controls(), files_.controls);  // N writes nothing
    EXPECT_FALSE(exists("cfg.bak"));
}

// All 254 regular and 254 bold entries take 262 rows: the window's 120 rows page along the list.
TEST_F(RedefineScreen, AListLongerThanTheWindowScrollsToItsLastRowAndBack) {
    std::vector<pf::ControlsSection> sections = sections_;
    for (int c = 1; c <= 254; ++c) {
        sections[0].regular[static_cast<std::size_t>(c)] = static_cast<uint16_t>(c);
        // 255 - c stays between 1 and 254. A 0 would count as no entry and the list would fall
        // short of 262 rows.
        sections[0].bold[static_cast<std::size_t>(c)] = static_cast<uint16_t>(255 - c);
    }
    fixture::write(dir(), fixture::printer_files_with(sections));
    const std::vector<std::string> lines = du::redefinition_lines(sections[0]);
    ASSERT_EQ(lines.size(), 262u);
    std::string bottom, top, middle;
    pick(1);
    // 300 steps are more than the 262 rows, so the surplus ones must stop at the last row, and
    // likewise at the first on the way up.
    for (int i = 0; i < 300; ++i) press(sc::down);
    for (int i = 0; i < 20; ++i) press(sc::page_up);
    for (int i = 0; i < 300; ++i) press(sc::up);
    // One Esc is enough here: with nothing changed there is no save question.
    type("\x1b");
    reads_ = 0;
    pt::on_key_read([&] {
        ++reads_;
        // Read 1 picks the printer and reads 2 to 301 take the steps down, so read 302 is the
        // first to see them all done. In the same way read 622 follows all 620 cursor keys.
        if (reads_ == 2 + 300) bottom = pt::screen_text(19, 8, 58);
        if (reads_ == 2 + 300 + 10) middle = pt::screen_text(5, 8, 58);
        if (reads_ == 2 + 620) top = pt::screen_text(5, 8, 58);
    });
    du::redefine_screen();
    EXPECT_EQ(bottom, lines[261]);
    // The title row is 52 characters long and the screen is read 58 wide, hence six blanks.
    EXPECT_EQ(top, lines[0].substr(0, 52) + std::string(6, ' '));
    EXPECT_NE(middle, bottom);
    EXPECT_EQ(pt::keys_left(), 0u);
}

TEST_F(RedefineScreen, AltPPrintsAListLongerThanTheWindowWhole) {
    std::vector<pf::ControlsSection> sections = sections_;
    for (int c = 1; c <= 254; ++c) {
        sections[0].regular[static_cast<std::size_t>(c)] = static_cast<uint16_t>(c);
        sections[0].bold[static_cast<std::size_t>(c)] = 'b';
    }
    fixture::write(dir(), fixture::printer_files_with(sections));
    pick(1);
    press(25);
    press(sc::f2);
    // An Esc typed ahead would stop the listing after its first row. Reads 1 to 3 take the
    // printer, Alt+P and F2, so the fourth comes when the lists have the keyboard again.
    look_at_key(4, [] { type("\x1b"); });  // Esc once the listing is done
    du::redefine_screen();
    const std::vector<uint8_t> file = read("print.fil");
    const std::string listing(file.begin(), file.end());
    const std::vector<std::string> lines = du::redefinition_lines(sections[0]);
    ASSERT_EQ(lines.size(), 262u);
    // The listing must hold all 262 rows, not just the 120 that the window has at one time.
    EXPECT_EQ(listing, du::listing_for_file(du::listing_text("Character Redefinitions", lines)));
}

}  // namespace
