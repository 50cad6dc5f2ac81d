// Text helpers and wildcard_match.
#include <string>

#include "common/text.h"
#include "tests/screen/fixture.h"

using namespace common;
using namespace screen;

namespace {

// The mode works as two bits: 1 trims the front, 2 the end, 3 both, and 0 leaves the text alone.
TEST(Text, Trim) {
    struct Case {
        std::string text;
        int mode;
        std::string result;
    };
    const Case cases[] = {
        {"  ab c  ", 1, "ab c  "}, {"  ab c  ", 2, "  ab c"}, {"  ab c  ", 3, "ab c"},
        {"    ", 3, ""},           {"    ", 1, ""},           {"", 3, ""},
        {"x", 3, "x"},             {"  ab  ", 0, "  ab  "},
    };
    for (const Case& c : cases) {
        // trim changes the string it is given, so it works on a copy, and both the returned text
        // and the changed string are checked.
        std::string t = c.text;
        EXPECT_EQ(trim(t, c.mode), c.result) << "'" << c.text << "' " << c.mode;
        EXPECT_EQ(t, c.result);
    }
}

TEST(Text, FillsOverlaysAndReplacements) {
    std::string d = "abcdef";
    // An overlay never changes the length of its target: "XY" replaces two of six characters, ten
    // digits are cut to six, and an empty target stays empty.
    overlay_text(d, "XY");
    EXPECT_EQ(d, "XYcdef");
    overlay_text(d, "0123456789");
    EXPECT_EQ(d, "012345");
    std::string empty;
    overlay_text(empty, "abc");
    EXPECT_EQ(empty, "");

    EXPECT_EQ(blank_fill(3), "   ");
    EXPECT_EQ(blank_fill(0), "");
    // A negative length is treated like 0, so callers may pass a computed width that fell below
    // zero.
    EXPECT_EQ(blank_fill(-2), "");
    EXPECT_EQ(char_fill('@', 8), "@@@@@@@@");

    std::string t = "a.b.c";
    replace_char(t, '.', '/');
    EXPECT_EQ(t, "a/b/c");
    t = "one\ntwo\n";
    // Each newline turns into one blank, the last one too, so the length is kept.
    newlines_to_blanks(t);
    EXPECT_EQ(t, "one two ");

    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank("   "));
    EXPECT_FALSE(is_blank("  x "));
    EXPECT_EQ(copy_upper_trim("  taxes.frm "), "TAXES.FRM");
}

TEST(Text, NameIsValid) {
    struct Case {
        std::string name;
        bool valid;
    };
    // Blanks around a name are accepted, but not inside it. Device names such as CON are refused
    // in capitals or small letters, while CONTRACT, which merely begins with one, is allowed.
    const Case cases[] = {
        {"TAXES", true},   {"  TAXES  ", true}, {"TA XES", false}, {"A/B", false},  {"A|B", false},
        {"A+B", false},    {"(A)", false},      {"A\\B", false},   {"..\\X", false}, {"C:X", false},
        {"A\tB", false},   {"CON", false},      {"prn", false},    {"LPT1", false},  {"CONTRACT", true},
        {"", false},       {"   ", false},     {"2024-Q1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(name_is_valid(c.name), c.valid) << "'" << c.name << "'";
}

TEST(Text, DirSlash) {
    struct Case {
        std::string path;
        bool add;
        std::string result;
    };
    // The backslash is added only where it is missing. A blank path stays empty even then, as a
    // lone backslash would mean the root directory.
    const Case cases[] = {
        {"C:\\FORMS", true, "C:\\FORMS\\"}, {"C:\\FORMS\\", true, "C:\\FORMS\\"}, {"C:\\FORMS\\", false, "C:\\FORMS"},
        {"C:\\FORMS", false, "C:\\FORMS"},  {"   ", true, ""},                     {"   ", false, ""},
        {" A: ", true, "A:\\"},             {"\\", false, ""},
    };
    for (const Case& c : cases) {
        std::string p = c.path;
        EXPECT_EQ(dir_slash(p, c.add), c.result) << "'" << c.path << "' " << c.add;
    }
}

TEST(Text, WildcardMatch) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // Case and outer blanks do not count, and a pattern without a star has to cover the whole
    // name. Some results are less obvious: TAXES matches "*X" although it ends in S, and "A**"
    // takes AB while "A**C" refuses both ABC and AC.
    const Case cases[] = {
        {"TAXES", "tax*", true},     {"TAXES", "TAX", false},     {"TAXES", "T?XES", true},
        {"TAXES", "*X", true},       {"ANYTHING", "*", true},     {"AB", "AB", true},
        {"ABC", "AB", false},        {"A", "AB", false},          {"ABC", "A?C", true},
        {"ABD", "A?C", false},       {"ABXYZ", "AB*", true},      {"XAB", "AB*", false},
        {"AXBC", "A*B", false},      {"AXB", "A*B", true},        {"AXBYC", "A*B*C", true},
        {"AXCYB", "A*B*C", false},   {"A12B34", "A*B*", true},    {" taxes ", "TAXES", true},
        {"taxes", "TAX?S", true},    {"TAXES", "", false},        {"", "", true},
        {"AB", "A**", true},         {"ABC", "A**C", false},      {"AC", "A**C", false},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
    // Texts of 50 characters or more never match.
    EXPECT_TRUE(wildcard_match(std::string(49, 'A'), "*"));
    EXPECT_FALSE(wildcard_match(std::string(50, 'A'), "*"));
    // The pattern is one letter and 49 stars, 50 characters in all, so the limit holds for the
    // pattern as well as for the name.
    EXPECT_FALSE(wildcard_match("A", "A" + std::string(49, '*')));
}

}  // namespace
