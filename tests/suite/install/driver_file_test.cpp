// The driver file reader: numbers, escape lines, line splitting, the whole file and the record and
// section it becomes.
#include <gtest/gtest.h>

#include "printer_files/controls_format.h"
#include "suite/install/driver_file.h"
#include "tests/suite/install/driver_fixture.h"

using namespace install;
using install_test::bytes_of;
using install_test::driver_text;
namespace pf = printer_files;

// The field is read as decimal: leading blanks are skipped, one sign is taken, and reading stops
// at the first character that is not a digit. So "12abc" gives 12, "08" gives 8, and " - 1" gives
// 0 because a blank follows the sign. What does not fit wraps modulo 65536: "-3" becomes 65533 and
// "70000" becomes 4464.
TEST(DriverNumber, ReadsLikeAtoiInTheLowSixteenBits) {
    const struct {
        const char* field;
        uint16_t value;
    } cases[] = {
        {"12", 12},  {"  7", 7},   {"+9", 9},          {"-3", 65533}, {"", 0},
        {"abc", 0},  {"12abc", 12}, {"70000", 70000 - 65536}, {" - 1", 0}, {"08", 8},
    };
    for (const auto& c : cases) EXPECT_EQ(driver_number(c.field), c.value) << '"' << c.field << '"';
}

// An empty comma field still takes up a place as 0, so the numbers after it keep their position.
// With a blank as separator a run of blanks counts as one, and blanks at either end add no entry.
TEST(DriverNumbers, CommaListsKeepEmptyFieldsAndBlankListsSkipThem) {
    EXPECT_EQ(driver_numbers("1,2,,4", ','), (std::vector<uint16_t>{1, 2, 0, 4}));
    EXPECT_EQ(driver_numbers(" 130  101 135 99 ", ' '), (std::vector<uint16_t>{130, 101, 135, 99}));
    EXPECT_TRUE(driver_numbers("", ' ').empty());
}

TEST(DriverEscapeLine, CodeTextTokensAndTheNumberAfterTheTilde) {
    const struct {
        const char* line;
        // 1 means an escape code was read, 0 that the line holds none and may be something else,
        // and -1 that it is a code that cannot be stored.
        int result;
        uint8_t number;
        std::vector<uint8_t> code;
    } cases[] = {
        {"27 \"E\" ~ 4", 1, 4, {27, 69}},
        {"27 \"E\"~4", 1, 4, {27, 69}},
        {"27 69", 0, 0, {}},                          // no tilde: not an escape code
        {"  ~ 5", 0, 0, {}},                          // empty code text
        {"Underline", 0, 0, {}},                      // an attribute name line
        {"\"a b\" 13 ~ 7", 1, 7, {'a', ' ', 'b', 13}},
        {"\"A\"\" ~ 1", 1, 1, {'A', '"'}},            // of the closing quotes all but the last are text
        {"\"\"\" ~ 2", 1, 2, {'"'}},
        {"\"~\" ~ 9", 1, 9, {'~'}},                   // the number follows the last tilde
        {"300 -1 ~ 3", 1, 3, {300 & 0xFF, 255}},      // one byte each, low 8 bits
        {"27 64 ~ 0 Initialize", 1, 0, {27, 64}},     // text after the number is a comment
        {"\"open ~ 6", 1, 6, {'o', 'p', 'e', 'n', ' '}},  // an unclosed quote runs to the tilde
        {"27 ~ 60", 1, 60, {27}},
        {"27 ~ 61", -1, 0, {}},                       // no such escape code
    };
    for (const auto& c : cases) {
        EscapeLine e;
        ASSERT_EQ(driver_escape_line(c.line, e), c.result) << c.line;
        // In the rows with result 0 or -1 the number and code columns are only placeholders and
        // are not compared.
        if (c.result == 1) {
            EXPECT_EQ(e.number, c.number) << c.line;
            EXPECT_EQ(e.code, c.code) << c.line;
        }
    }
}

TEST(DriverEscapeLine, CodesLongerThanTheStoreHoldsAreRefused) {
    std::string ok, too_long;
    // Each "1 " is one token and so one code byte, which makes ok exactly 151 bytes long and
    // too_long 152.
    for (int i = 0; i < 151; ++i) ok += "1 ";
    too_long = ok + "1 ";
    EscapeLine e;
    EXPECT_EQ(driver_escape_line(ok + "~ 3", e), 1);
    EXPECT_EQ(e.code.size(), 151u);
    EXPECT_EQ(driver_escape_line(too_long + "~ 3", e), -1);
    // The limit counts code bytes, not tokens: a single quoted text of 152 characters is refused
    // just like 152 separate numbers.
    EXPECT_EQ(driver_escape_line("\"" + std::string(152, 'x') + "\" ~ 3", e), -1);
}

TEST(DriverSplitLines, LineEndsCtrlZAndALastLineWithoutItsEnd) {
    const struct {
        std::string bytes;
        int max;
        std::vector<std::string> lines;
        // True only when max lines were found, each with its line end. The lines read before the
        // data gave out are still returned, as the row with "a" and "b" shows.
        bool complete;
    } cases[] = {
        {"a\r\nb\nc\r\n", 3, {"a", "b", "c"}, true},
        {"a\r\nb\nc\r\nd\n", 3, {"a", "b", "c"}, true},  // later lines are ignored
        {"a\nb\nc", 3, {"a", "b"}, false},               // the last line has no line end
        {"a\n\x1a" "b\nc\n", 3, {"a"}, false},           // Ctrl-Z ends the data
        {"a\rb\n\n\n", 3, {"a\rb", "", ""}, true},       // a lone CR belongs to the line
        {"", 1, {}, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check below fails if the call
        // leaves it unset.
        bool complete = !c.complete;
        auto bytes = bytes_of(c.bytes);
        EXPECT_EQ(driver_split_lines(bytes.data(), bytes.size(), c.max, complete), c.lines);
        EXPECT_EQ(complete, c.complete);
    }
}

namespace {

// The byte buffer is gone when this returns, so whatever the tests read from d afterwards has to
// be held by d itself.
DriverRead parse(const std::string& text, DriverDefinition& d) {
    auto bytes = bytes_of(text);
    return driver_parse(bytes.data(), bytes.size(), d);
}

}  // namespace

TEST(DriverParse, HeadWordsComeFromTheirLines) {
    DriverDefinition d;
    ASSERT_EQ(parse(driver_text("Head", {{5, "4095"},
                                         {6, "7"},
                                         {7, "108,109,110,111,112,117,118"},
                                         {8, "102,103"},
                                         {9, "104,105"},
                                         {10, "106,107"},
                                         {11, "113,114"},
                                         {12, "115,116"},
                                         {13, "119,120"},
                                         {14, "121,122"},
                                         {15, "999,999"},
                                         {16, "125,126"},
                                         {17, "123,124"}}),
                    d)
                  .status,
              driver_ok);
    EXPECT_EQ(d.features, 4095);
    // No line of the file gives this 26. Word 0 does not come from the driver's text.
    EXPECT_EQ(d.head.words[0], 26);
    EXPECT_EQ(d.head.words[1], 7);
    // The lines above hold 100 + the word each number goes to.
    for (int w = 2; w <= 26; ++w) EXPECT_EQ(d.head.words[static_cast<std::size_t>(w)], 100 + w) << "word " << w;
}

TEST(DriverParse, MissingNumbersCountAsZero) {
    DriverDefinition d;
    ASSERT_EQ(parse(driver_text("Sparse", {{7, "1,2"}, {8, "5"}}), d).status, driver_ok);
    EXPECT_EQ(d.head.words[pf::head_special_control], 1);
    EXPECT_EQ(d.head.words[pf::head_special_reposition], 2);
    EXPECT_EQ(d.head.words[pf::head_method_landscape_final], 0);
    EXPECT_EQ(d.head.words[pf::head_gfx_draft_horiz], 5);
    EXPECT_EQ(d.head.words[pf::head_gfx_draft_vert], 0);
}

TEST(DriverParse, FilesAndLinesThatCannotBeStoredAreRefused) {
    const std::string name29(29, 'N');
    const struct {
        std::string text;
        int status, line;
    } cases[] = {
        {driver_text("Short", {}, 259), driver_short, 259},
        {driver_text("Short", {}, 259) + "last line", driver_short, 259},
        {driver_text("LF only", {}, 260, "\n"), driver_ok, -1},
        {driver_text(name29), driver_ok, -1},
        {driver_text(name29 + "X"), driver_bad_line, 0},
        {driver_text(name29 + "   "), driver_ok, -1},  // blanks past 29 are cut
        {driver_text("", {{0, "   "}}), driver_bad_line, 0},
        {driver_text(std::string("Nul\0name", 8)), driver_bad_line, 0},
        {driver_text("Attr", {{70, "Underlined!"}}), driver_ok, -1},
        {driver_text("Attr", {{70, "Underlined!!"}}), driver_bad_line, 70},
        {driver_text("Code", {{90, "27 ~ 99"}}), driver_bad_line, 90},
        {driver_text("Code", {{19, "27 ~ 99"}}), driver_ok, -1},  // line 19 is never read
    };
    for (const auto& c : cases) {
        DriverDefinition d;
        DriverRead r = parse(c.text, d);
        // The text runs to hundreds of lines, so only its first 40 characters go into the failure
        // message.
        EXPECT_EQ(r.status, c.status) << c.text.substr(0, 40);
        EXPECT_EQ(r.line, c.line) << c.text.substr(0, 40);
    }
}

TEST(DriverParse, EscapeLinesInTheirOrderAndRedefinitionsByKind) {
    DriverDefinition d;
    // The escape lines are deliberately not taken from top to bottom: 64, 65 and 66 come first,
    // then 71 and 72 before 68, then 86, and 63 at the very end. Each code here has its own
    // number, so the checks below can tell the order.
    ASSERT_EQ(parse(driver_text("Order", {{63, "9 ~ 9"},
                                          {64, "27 \"E\" ~ 4"},
                                          {65, "27 70 ~ 5"},
                                          {66, "27 1 ~ 10"},
                                          {67, "Bold"},
                                          {68, "27 4 ~ 13"},  // after lines 71 and 72
                                          {71, "27 2 ~ 11"},
                                          {72, "27 3 ~ 12"},
                                          {85, "Italic"},   // attribute 7, inside the escape range
                                          {86, "15 ~ 27"},
                                          {256, "130 101 135 99"},
                                          {257, "1 2 3"},  // the odd number is dropped
                                          {258, ""},
                                          {259, "65 66 8 67"}}),
                    d)
                  .status,
              driver_ok);
    // Ten lines from 63 to 86 are filled in, but 67 and 85 are attribute names, which leaves eight
    // codes.
    ASSERT_EQ(d.codes.size(), 8u);
    EXPECT_EQ(d.codes[0], (EscapeLine{4, {27, 69}}));
    EXPECT_EQ(d.codes[1], (EscapeLine{5, {27, 70}}));
    EXPECT_EQ(d.codes[2], (EscapeLine{10, {27, 1}}));
    EXPECT_EQ(d.codes[3], (EscapeLine{11, {27, 2}}));  // line 71
    EXPECT_EQ(d.codes[4], (EscapeLine{12, {27, 3}}));  // line 72
    EXPECT_EQ(d.codes[5], (EscapeLine{13, {27, 4}}));  // line 68
    EXPECT_EQ(d.codes[6], (EscapeLine{27, {15}}));
    EXPECT_EQ(d.codes[7], (EscapeLine{9, {9}}));  // line 63 comes last
    EXPECT_EQ(d.attribute_names[0], "Bold");
    EXPECT_EQ(d.attribute_names[6], "Italic");
    EXPECT_EQ(d.redefinitions, (std::vector<RedefinitionEntry>{{130, 101, 1}, {135, 99, 1}, {1, 2, 2}, {65, 66, 8}}));

    std::vector<uint8_t> section = driver_section_bytes(d);
    // The section starts with the fixed head; only what follows it is compared here.
    std::vector<uint8_t> entries(section.begin() + pf::head_size, section.end());
    // A code is written as its number, its length and its bytes, so number 4 with 27 69 becomes 4,
    // 2, 27, 69. A redefinition is 0xFF followed by its two characters and its kind, and 0xFE
    // closes the section.
    EXPECT_EQ(entries, (std::vector<uint8_t>{4,    2,   27,  69,  5,    2,   27,  70, 10,   2,   27,  1,   11,   2,
                                             27,   2,   12,  2,   27,   3,   13,  2,  27,   4,   27,  1,   15,   9,
                                             1,    9,   0xFF, 130, 101, 1,   0xFF, 135, 99,  1,   0xFF, 1,  2,    2,
                                             0xFF, 65,  66,  8,   0xFE}));
    // The store reads the section back as the driver gave it.
    pf::ControlsSection loaded;
    pf::controls_load_section(entries.data(), entries.size(), loaded);
    EXPECT_EQ(loaded.codes[4].length, 2);
    // The kind chooses the table on loading: the pair 130, 101 of kind 1 lands in regular, the
    // pair 1, 2 of kind 2 in bold, and the entry of kind 8 marks ranges[1] as in use.
    EXPECT_EQ(loaded.regular[130], 101);
    EXPECT_EQ(loaded.bold[1], 2);
    EXPECT_EQ(loaded.ranges[1].in_use, 255);
}

TEST(DriverRecord, NameAndAttributeNamesAreWrittenWithTheirNul) {
    DriverDefinition d;
    d.name = "Short";
    d.features = 0x0123;
    d.attribute_names = {"Bold", "", "Elevenchars"};
    // The second argument is the slot number, which ends up in byte 30 of the record, right after
    // the name.
    pf::PrinterRecord r = driver_record(d, 7);
    std::vector<uint8_t> bytes = pf::record_bytes(r);
    // The name field takes 30 bytes: "Short" and its NUL make 6, then come 23 blanks and a closing
    // NUL.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 30), std::string("Short\0", 6) + std::string(23, ' ') + '\0');
    EXPECT_EQ(bytes[30], 7);
    // The features word is stored low byte first, so 0x0123 becomes 0x23, 0x01.
    EXPECT_EQ(bytes[31], 0x23);
    EXPECT_EQ(bytes[32], 0x01);
    // Each attribute name has 12 bytes: the text, its NUL, blanks, and a dot in the last byte.
    // With 11 characters, as in "Elevenchars" below, the NUL itself takes the last byte and no dot
    // is left.
    EXPECT_EQ(std::string(bytes.begin() + 33, bytes.begin() + 45), std::string("Bold\0      .", 12));
    EXPECT_EQ(std::string(bytes.begin() + 45, bytes.begin() + 57), std::string("\0          .", 12));
    EXPECT_EQ(std::string(bytes.begin() + 57, bytes.begin() + 69), std::string("Elevenchars\0", 12));
    // The last of the eight name fields, bytes 117 to 128, was not given and is written like an
    // empty name.
    EXPECT_EQ(std::string(bytes.begin() + 117, bytes.begin() + 129), std::string("\0          .", 12));
}
