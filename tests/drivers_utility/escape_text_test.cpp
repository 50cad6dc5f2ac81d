// Escape codes as text and back: the token forms, the reading rules and round trips.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "drivers_utility/escape_text.h"

namespace {

namespace du = drivers_utility;
namespace pf = printer_files;
using Bytes = std::vector<uint8_t>;

// The copy has no bound of its own, so bytes must hold at most pf::max_code_length entries. The
// label is not set here: assigning the result to a whole table entry loses the label that entry
// had.
pf::EscapeCode code_of(const Bytes& bytes) {
    pf::EscapeCode c;
    std::copy(bytes.begin(), bytes.end(), c.code.begin());
    c.length = static_cast<uint8_t>(bytes.size());
    return c;
}

Bytes bytes_of(const pf::EscapeCode& c) { return Bytes(c.code.begin(), c.code.begin() + c.length); }

pf::EscapeCodeTable labelled() {
    pf::EscapeCodeTable t{};
    pf::escape_table_set_labels(t);
    return t;
}

// The window row of code 0 holding the given text after the label's columns.
std::vector<std::string> row_of(const std::string& text) {
    // The label of code 0 is 16 characters with its bar, so the text starts at column 18 and has
    // 232 of the 250 columns. The resize pads a short row with blanks and cuts a long one.
    std::string row = std::string(pf::escape_code_label(0)) + "  " + text;
    row.resize(du::escape_text_columns, ' ');
    return {row};
}

Bytes read_back(const std::string& text) {
    pf::EscapeCodeTable t = labelled();
    du::text_to_codes(row_of(text), t);
    return bytes_of(t[0]);
}

TEST(EscapeText, TokensAndReadingBack) {
    struct Case {
        Bytes bytes;
        std::string tokens;
    } cases[] = {
        {{27, 40, 115, 49, 50, 72}, "27 \"(s12H\" "},
        {{27, 69}, "27 'E' "},
        {{27, 32, 0}, "27 ' ' 0 "},
        {{65, 34, 66}, "'A' '\"' 'B' "},
        {{39, 39}, "\"''\" "},
        {{32, 32, 127, 126}, "\"  \" 127 '~' "},
        {{255, 128, 9}, "255 128 9 "},
        {{}, ""},
    };
    // Each case is checked both ways: the exact tokens written, then the same bytes read from
    // them. A quote character goes inside the other kind of quotes, so 39 39 is a run in double
    // quotes, while 34 stands in single quotes and splits 'A' from 'B'.
    for (const Case& c : cases) {
        EXPECT_EQ(du::code_tokens(code_of(c.bytes)), c.tokens);
        EXPECT_EQ(read_back(c.tokens), c.bytes) << c.tokens;
    }
    const Bytes long_run(151, 'x');
    const std::string text = du::code_tokens(code_of(long_run));
    EXPECT_EQ(text, "\"" + std::string(151, 'x') + "\" ");
    EXPECT_EQ(read_back(text), long_run);
}

TEST(EscapeText, TypedTextReadsByTheTokenRules) {
    // Numbers keep their low eight bits: 300 gives 300 - 256 = 44, and -1 gives 255. A number ends
    // at its first non-digit, so 1B is 1 and ESC is 0. Text after a closing quote is passed over
    // up to the next blank, and single quotes hold one character, so 'AB' gives only A.
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"300", {44}},
        {"-1", {255}},
        {"1B", {1}},
        {"ESC", {0}},
        {"+7 -256", {7, 0}},
        {"\"abc\"xyz 5", {'a', 'b', 'c', 5}},
        {"\"\" 9", {9}},
        {"'AB' 'C", {'A', 'C'}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_back(c.text), c.bytes) << c.text;
    // An unclosed run takes the row to its end (blanks included), and no code grows past 151 bytes.
    Bytes unclosed(pf::max_code_length, ' ');
    // The row's padding is read as part of the run, so blanks follow the four letters until the
    // length limit stops it.
    std::copy_n("open", 4, unclosed.begin());
    EXPECT_EQ(read_back("\"open"), unclosed);
    EXPECT_EQ(read_back("\"" + std::string(300, 'q')).size(), pf::max_code_length);
    std::string many;
    for (int i = 0; i < 60; ++i) many += "1 ";
    EXPECT_EQ(read_back(many).size(), 60u);
}

TEST(EscapeText, RowsFillTheCodeTheirLabelNames) {
    pf::EscapeCodeTable t = labelled();
    t[5] = code_of({1, 2, 3});
    t[5].label = labelled()[5].label;
    std::vector<std::string> rows = {
        std::string(pf::escape_code_label(44)) + "  'x' ",   // Future/Comment
        std::string(" ") + pf::escape_code_label(1) + " 7 ", // first character blank: passed over
        "Not a label at all 9 ",
    };
    du::text_to_codes(rows, t);
    EXPECT_EQ(bytes_of(t[44]), Bytes{'x'});
    EXPECT_EQ(t[1].length, 0);
    EXPECT_EQ(t[5].length, 0);  // every code is emptied first
    EXPECT_STREQ(t[5].label.data(), pf::escape_code_label(5));
}

TEST(EscapeText, LinesFollowTheDisplayOrderAndRoundTrip) {
    pf::EscapeCodeTable t = labelled();
    for (int n = 0; n < pf::escape_code_count; ++n) {
        // 200 - n marks each code with its number: 196 on the third line is code 4, and 156 on the
        // last is code 44.
        t[n] = code_of({static_cast<uint8_t>(200 - n), 'a', 'b'});
        t[n].label = labelled()[n].label;
    }
    const std::vector<std::string> lines = du::codes_to_text(t);
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines[0], "Initialize     |  200 \"ab\" ");
    EXPECT_EQ(lines[2], "Boldface  On   |  196 \"ab\" ");
    EXPECT_EQ(lines[60], "Future/Comment |  156 \"ab\" ");
    // A code listed twice would shrink the set, and some other code would then have no line.
    EXPECT_EQ(std::set<int>(du::escape_display_order.begin(), du::escape_display_order.end()).size(), 61u);
    pf::EscapeCodeTable back = labelled();
    du::text_to_codes(lines, back);
    for (int n = 0; n < pf::escape_code_count; ++n) EXPECT_EQ(bytes_of(back[n]), bytes_of(t[n])) << n;
}

TEST(EscapeText, RandomCodesOfEveryLengthRoundTripOrAreToldTooLong) {
    std::mt19937 random(17);
    // Bytes drawn mostly from the characters that make runs and quotes, the rest from all 256.
    const std::string interesting = "\"' aZ~";
    int refused = 0;
    for (int length = 0; length <= 151; ++length) {
        for (int round = 0; round < 20; ++round) {
            Bytes bytes(static_cast<std::size_t>(length));
            for (uint8_t& b : bytes)
                b = random() % 3 == 0 ? static_cast<uint8_t>(interesting[random() % interesting.size()])
                                      : static_cast<uint8_t>(random() % 256);
            pf::EscapeCodeTable t = labelled();
            // Bytes and length are set separately so that the entry keeps its label.
            t[17].code = code_of(bytes).code;
            t[17].length = static_cast<uint8_t>(length);
            const std::vector<std::string> lines = du::codes_to_text(t);
            const std::string& line = lines[6];  // code 17 is the seventh line
            if (!du::code_line_fits(line)) {
                ++refused;
                // Index 249 is the window's last column, so a refused line must have a character
                // beyond it that a row would lose.
                EXPECT_GT(line.find_last_not_of(' '), 249u);
                continue;
            }
            std::string row = line.substr(0, du::escape_text_columns);
            row.resize(du::escape_text_columns, ' ');
            pf::EscapeCodeTable back = labelled();
            du::text_to_codes({row}, back);
            ASSERT_EQ(bytes_of(back[17]), bytes) << line;
        }
    }
    // A three-digit number takes four columns with its blank, so 58 of them fill the 232 columns
    // and 151 would need 604.
    EXPECT_GT(refused, 0);  // long codes of large numbers do not fit the 232 columns
}

}  // namespace
