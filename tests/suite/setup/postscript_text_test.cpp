// The PostScript argument text: building, parsing field by field, damaged texts.
#include <gtest/gtest.h>

#include <string>

#include "suite/setup/postscript_text.h"

namespace {

using setup::PostScriptOptions;

// Counts separators and adds one, so it relies on a single blank between fields: "P 11 12.0" has
// two blanks and gives 3. A doubled or trailing blank would raise the count, which lets the tests
// notice a badly joined text. An empty text gives 0.
int field_count(const std::string& text) {
    int n = text.empty() ? 0 : 1;
    for (char c : text) n += c == ' ';
    return n;
}

TEST(PostScriptText, DefaultParallelTextHasEightFields) {
    PostScriptOptions o;
    EXPECT_EQ(setup::postscript_text_build(o), "P 11 12.0 LPT1 66 0.0 0.0 0.0");
    // The numeric options are positions in value lists, not the values themselves: page length 1
    // comes out as 14 and orientation 1 as L. The point size and lines per page are strings that
    // still carry a screen field's blanks. The build has to drop these, since a blank inside the
    // text would start a new field.
    o.page_length = 1;
    o.lines_per_page = "51 ";  // the setup screen keeps the field's trailing blank
    o.point_size = " 9.5";
    o.orientation = 1;
    EXPECT_EQ(setup::postscript_text_build(o), "L 14 9.5 LPT1 51 0.0 0.0 0.0");
}

TEST(PostScriptText, SerialPortAddsFourFieldsAfterThePort) {
    PostScriptOptions o;
    o.port = 4;       // COM2
    o.baud = 4;       // 19200
    o.parity = 2;     // EVEN
    o.data_bits = 0;  // 7
    o.handshake = 2;  // BOTH
    // The four serial values stand between the port and the lines per page, so that 66 moves from
    // the fifth field to the ninth. A reader must know the port before it can place anything after
    // it.
    std::string text = setup::postscript_text_build(o);
    EXPECT_EQ(text, "P 11 12.0 COM2 19200 E 7 B 66 0.0 0.0 0.0");
    EXPECT_EQ(field_count(text), 12);
    o.baud = 0;
    o.handshake = 0;
    o.parity = 4;
    // Data bits stay at position 0 from above, so 7 appears again while the other three letters
    // and numbers change to 1200, S and D.
    EXPECT_EQ(setup::postscript_text_build(o), "P 11 12.0 COM2 1200 S 7 D 66 0.0 0.0 0.0");
}

// Every combination of each port class survives a build and a parse.
TEST(PostScriptText, RoundTripOfEveryOptionCombination) {
    for (int port = 0; port < setup::port_count; ++port) {
        const bool serial = setup::port_is_serial(port);
        // For a parallel port each serial loop runs once, at position 0. The text has no place for
        // serial values then, so varying them would only repeat the same text.
        for (int baud = 0; baud < (serial ? setup::baud_count : 1); ++baud)
            for (int parity = 0; parity < (serial ? setup::parity_count : 1); ++parity)
                for (int bits = 0; bits < (serial ? setup::data_bits_count : 1); ++bits)
                    for (int hs = 0; hs < (serial ? setup::handshake_count : 1); ++hs)
                        for (int page = 0; page < 2; ++page) {
                            PostScriptOptions o;
                            o.port = port;
                            // Both orientations occur for each page length on a serial port,
                            // because the baud position alternates: baud 0 with page 1 gives 1,
                            // baud 1 with page 1 gives 0. On a parallel port the orientation
                            // equals the page position.
                            o.orientation = (baud + page) % 2;
                            o.page_length = page;
                            // On a parallel port the serial members must keep their defaults. The
                            // parsed copy starts from defaults too and reads no serial fields, so
                            // any other value here would make the final comparison fail.
                            if (serial) {
                                o.baud = baud;
                                o.parity = parity;
                                o.data_bits = bits;
                                o.handshake = hs;
                            }
                            // The strings carry no blanks, because the build removes them and the
                            // parsed copy would then differ from the source. Short forms such as
                            // "8" and ".5" alternate or mix with values that fill their fields,
                            // such as "99.9" and "999".
                            o.point_size = page ? "99.9" : "8";
                            o.lines_per_page = page ? "999" : "51";
                            o.top_margin = "1.5";
                            o.left_margin = "10.0";
                            o.bottom_margin = ".5";
                            std::string text = setup::postscript_text_build(o);
                            ASSERT_LE(text.size(), static_cast<std::size_t>(setup::postscript_text_max));
                            EXPECT_EQ(field_count(text), serial ? 12 : 8) << text;
                            PostScriptOptions back;
                            EXPECT_EQ(setup::postscript_text_parse(text, back), 0) << text;
                            EXPECT_EQ(back, o) << text;
                        }
    }
}

TEST(PostScriptText, MissingFieldEndsParsingAndLaterOptionsKeepTheirValues) {
    // These starting values differ from the defaults, so a kept value can be told from one that
    // was reset.
    PostScriptOptions start;
    start.port = 5;
    start.baud = 0;
    start.lines_per_page = "70";
    start.bottom_margin = "2.0";

    PostScriptOptions o = start;
    // A text that stops early is not counted as damaged: the result is 0, and port 5 and baud 0
    // stay as they were.
    EXPECT_EQ(setup::postscript_text_parse("L 14 10.0", o), 0);
    EXPECT_EQ(o.orientation, 1);
    EXPECT_EQ(o.page_length, 1);
    EXPECT_EQ(o.point_size, "10.0");
    EXPECT_EQ(o.port, 5);
    EXPECT_EQ(o.baud, 0);
    EXPECT_EQ(o.lines_per_page, "70");

    o = start;
    // LPT2 has no serial fields, so 60 is read directly as lines per page and 1.0 as the top
    // margin. The text ends there, leaving the bottom margin at its starting 2.0.
    EXPECT_EQ(setup::postscript_text_parse("P 11 12.0 LPT2 60 1.0", o), 0);
    EXPECT_EQ(o.port, 1);
    EXPECT_EQ(o.lines_per_page, "60");
    EXPECT_EQ(o.top_margin, "1.0");
    EXPECT_EQ(o.left_margin, "0.0");
    EXPECT_EQ(o.bottom_margin, "2.0");

    o = start;
    EXPECT_EQ(setup::postscript_text_parse("", o), 0);
    EXPECT_EQ(o, start);
}

TEST(PostScriptText, FieldsReadAsTheParserReadsThem) {
    struct Case {
        std::string text;
        int orientation, page_length, baud, parity, handshake;
    } cases[] = {
        {"P 11 12.0 COM1 1200 N 8 X 66 0.0 0.0 0.0", 0, 0, 0, 0, 1},
        {"Portrait 11 12.0 COM1 38400 NONE 8 XON 66 0.0 0.0 0.0", 0, 0, 5, 0, 1},
        {"x 12 12.0 COM1 4800 Odd 8 DTR 66 0.0 0.0 0.0", 1, 1, 2, 1, 0},
        {"L 14 12.0 COM3 2400 M 7 B 51 0.0 0.0 0.0", 1, 1, 1, 3, 2},
    };
    for (const Case& k : cases) {
        PostScriptOptions o;
        // Longer words and other letter cases are accepted without being reported as damage:
        // "Portrait" reads like P, "NONE" like N and "XON" like X. The orientation "x" gives 1 and
        // the page length "12" gives 1, also with result 0.
        EXPECT_EQ(setup::postscript_text_parse(k.text, o), 0) << k.text;
        EXPECT_EQ(o.orientation, k.orientation) << k.text;
        EXPECT_EQ(o.page_length, k.page_length) << k.text;
        EXPECT_EQ(o.baud, k.baud) << k.text;
        EXPECT_EQ(o.parity, k.parity) << k.text;
        EXPECT_EQ(o.handshake, k.handshake) << k.text;
    }
}

// A value outside its list, or longer than its input mask, takes the default; valid fields stay.
TEST(PostScriptText, DamagedFieldsTakeTheirDefaultsAndTheRestIsKept) {
    struct Case {
        std::string text;
        std::string rebuilt;
    } cases[] = {
        {"L 14 12.0 LPT9 51 1.0 2.0 3.0", "L 14 12.0 LPT1 51 1.0 2.0 3.0"},
        {"L 14 12.0 COM9 2400 E 7 D 51 1.0 2.0 3.0", "L 14 12.0 LPT1 51 1.0 2.0 3.0"},
        {"P 11 12.0 COM1 9601 E 7 D 60 1.0 2.0 3.0", "P 11 12.0 COM1 9600 E 7 D 60 1.0 2.0 3.0"},
        {"P 11 12.0 COM1 1200 Q 7 D 60 1.0 2.0 3.0", "P 11 12.0 COM1 1200 N 7 D 60 1.0 2.0 3.0"},
        {"P 11 12.0 COM1 1200 E 9 D 60 1.0 2.0 3.0", "P 11 12.0 COM1 1200 E 8 D 60 1.0 2.0 3.0"},
        {"P 11 12.0 COM1 1200 E 7 Z 60 1.0 2.0 3.0", "P 11 12.0 COM1 1200 E 7 X 60 1.0 2.0 3.0"},
        {"P 11 123.45 LPT3 60 1.0 2.0 3.0", "P 11 12.0 LPT3 60 1.0 2.0 3.0"},
        {"P 14 12.0 LPT3 1000 1.0 2.0 3.0", "P 14 12.0 LPT3 51 1.0 2.0 3.0"},
        {"P 11 12.0 LPT3 6a 1.0 2.0 3.0", "P 11 12.0 LPT3 66 1.0 2.0 3.0"},
        {"P 11 12.0 LPT3 60 abc 12.25 -1", "P 11 12.0 LPT3 60 0.0 0.0 0.0"},
    };
    for (const Case& k : cases) {
        PostScriptOptions o;
        // The result is a flag, not a count: the last case has three bad margins and still gives
        // 1. The default for lines per page depends on the page length already read, so "1000"
        // becomes 51 on page 14 while "6a" becomes 66 on page 11.
        EXPECT_EQ(setup::postscript_text_parse(k.text, o), 1) << k.text;
        EXPECT_EQ(setup::postscript_text_build(o), k.rebuilt) << k.text;
    }
}

TEST(PostScriptText, UnknownPortWithTwelveFieldsStillSkipsItsSerialFields) {
    PostScriptOptions o;
    // The port falls back to position 0, yet the four fields after it are still consumed as serial
    // values: 2400 gives baud 1. If they were not skipped, 2400 would land in lines per page, be
    // too long, and every margin would be read from the wrong field.
    EXPECT_EQ(setup::postscript_text_parse("P 11 12.0 COM4 2400 E 7 D 60 1.0 2.0 3.0", o), 1);
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.baud, 1);
    EXPECT_EQ(o.lines_per_page, "60");
    EXPECT_EQ(o.bottom_margin, "3.0");
}

}  // namespace
