// The renderer: exact bytes for the basic cases on real terminfo entries, what an emulated
// terminal shows after sequences of changes, and that every byte sent is a sequence of the
// terminal's entry or text its locale can show.
#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <random>

#include "platform/terminal_render.h"
#include "terminal_emulator.h"
#include "tests/harness/terminfo_entry.h"

namespace {

using namespace platform;

constexpr const char* ascii = "ANSI_X3.4-1968";
constexpr const char* latin1 = "ISO-8859-1";

// A terminal type's description in a character set, read once.
const TerminalDescription& described(const std::string& type, const std::string& codeset = "UTF-8") {
    static std::map<std::string, std::unique_ptr<TerminalDescription>> cache;
    auto& d = cache[type + "/" + codeset];
    if (!d) d = std::make_unique<TerminalDescription>(TerminalDescription::load(type, codeset));
    return *d;
}

// Every test here reads the entries of ncurses-base, which every Debian system has.
bool entries_installed() { return described("xterm-256color").described() && described("linux").described(); }

struct Screen {
    uint8_t cells[video_bytes];
    int mode = 3, row = 0, column = 0;
    uint16_t shape = 0x0607;
    bool monochrome = false;
    const TerminalDescription* terminal = nullptr;
    TerminalImage image{};

    explicit Screen(const TerminalDescription& t) : terminal(&t) {
        fill(0, 0, 24, 79, ' ', 0x07);
        terminal_image_invalidate(image);
    }
    void fill(int r0, int c0, int r1, int c1, uint8_t ch, uint8_t attr) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                cells[(r * 80 + c) * 2] = ch;
                cells[(r * 80 + c) * 2 + 1] = attr;
            }
        }
    }
    void text(int r, int c, const std::string& s, uint8_t attr) {
        for (std::size_t i = 0; i < s.size(); ++i) fill(r, c + static_cast<int>(i), r, c + static_cast<int>(i), static_cast<uint8_t>(s[i]), attr);
    }
    // A row's characters as ASCII text (0 a blank).
    std::string row_text(int r) const {
        std::string line;
        for (int c = 0; c < 80; ++c) line += cells[(r * 80 + c) * 2] ? static_cast<char>(cells[(r * 80 + c) * 2]) : ' ';
        return line;
    }
    std::string render(int terminal_columns = 80) {
        RenderInput in;
        in.cells = cells;
        in.mode = mode;
        in.monochrome = monochrome;
        in.terminal = terminal;
        in.cursor_row = row;
        in.cursor_column = column;
        in.cursor_shape = shape;
        in.terminal_columns = terminal_columns;
        std::string out;
        terminal_render(in, image, out);
        return out;
    }
};

// What the emulated terminal shows after a run of changes agrees, cell by cell, with what it
// shows after one whole repaint of the same screen (the cells of a repaint are pinned by the tests
// above the random one), and the cursor stands where the screen puts it.
void expect_shows(const TerminalEmulator& t, const Screen& s, int width) {
    ASSERT_TRUE(t.problems().empty()) << t.problems().front();
    Screen whole = s;
    terminal_image_invalidate(whole.image);
    TerminalEmulator repainted(30, width, s.terminal->back_colour_erase, s.terminal->utf8());
    repainted.feed(s.terminal->charset_enable + whole.render(width));
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const EmulatedCell& got = t.at(r, c);
            const EmulatedCell& want = repainted.at(r, c);
            ASSERT_EQ(got.glyph, want.glyph) << r << "," << c;
            ASSERT_EQ(got.bg, want.bg) << r << "," << c;
            ASSERT_EQ(got.underline, want.underline) << r << "," << c;
            ASSERT_EQ(got.reverse, want.reverse) << r << "," << c;
            if (want.glyph != U' ' || want.reverse) {
                ASSERT_EQ(got.fg, want.fg) << r << "," << c;
            }
            if (want.glyph != U' ') {  // a blank shows neither its blink nor bold
                ASSERT_EQ(got.blink, want.blink) << r << "," << c;
                ASSERT_EQ(got.bold, want.bold) << r << "," << c;
            }
        }
    }
    const bool visible = !(s.shape & cursor_hidden);
    if (!s.terminal->cursor_invisible.empty()) {
        ASSERT_EQ(t.cursor_visible(), visible);
    }
    if (visible) {
        ASSERT_EQ(t.row(), s.row);
        ASSERT_EQ(t.column(), s.column);
    }
}

TEST(TerminalRender, FirstScreenThenOnlyChanges) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    Screen s(described("xterm-256color"));
    // The whole screen is one blank: the terminal is cleared to it, and that is all.
    EXPECT_EQ(s.render(), "\x1b(B\x1b[m\x1b[40m\x1b[H\x1b[2J\x1b[?12l\x1b[?25h\x1b[4 q");
    EXPECT_EQ(s.render(), "");  // nothing changed: nothing sent

    s.text(5, 10, "Hi", 0x1F);
    EXPECT_EQ(s.render(), "\x1b[6;11H\x1b[97m\x1b[44mHi\x1b[H");
    // A blank whose foreground differs shows the same: nothing to send.
    s.fill(0, 0, 0, 0, ' ', 0x0E);
    s.fill(0, 1, 0, 1, 0, 0x07);
    EXPECT_EQ(s.render(), "");
    // Only the colour that changed is sent; a short gap in the same colours is rewritten, one in
    // other colours skipped.
    s.text(5, 11, "i", 0x1E);
    s.text(5, 13, "?", 0x1E);
    EXPECT_EQ(s.render(), "\x1b[6;12H\x1b[93mi\x1b[C?\x1b[H");
    s.text(5, 10, "H", 0x1E);
    s.text(5, 12, "!", 0x1E);
    s.row = 5;
    s.column = 14;
    EXPECT_EQ(s.render(), "\x1b[6;11HHi!?");
    s.shape = 0x0507;  // insert shape: a block
    EXPECT_EQ(s.render(), "\x1b[2 q");
    s.shape = 0x2000;
    EXPECT_EQ(s.render(), "\x1b[?25l");
    // Blink has no sequence of its own to end it: the attributes start again from sgr0.
    s.text(5, 10, "B", 0x9E);
    s.text(5, 11, "n", 0x1E);
    EXPECT_EQ(s.render(), "\b\b\b\b\x1b[5mB\x1b(B\x1b[m\x1b[93m\x1b[44mn");
}

// A whole repaint clears to the blank most of the screen has (where erasing keeps the colour) and
// sends runs of one character as the character and a repeat (where the entry has rep; inside tmux
// only ASCII characters).
TEST(TerminalRender, RepaintClearsToTheCommonestBlankAndRepeatsRuns) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    const std::pair<const char*, bool> terminals[] = {{"xterm-256color", false}, {"xterm-256color", true}, {"tmux-256color", false}};
    for (const auto& [type, in_tmux] : terminals) {
        SCOPED_TRACE(std::string(type) + (in_tmux ? " in tmux" : ""));
        TerminalDescription t = described(type);
        t.repeats_any_character = !in_tmux;
        Screen s(t);
        s.fill(0, 0, 24, 79, ' ', 0x1F);
        s.fill(3, 0, 3, 29, '-', 0x1F);
        s.fill(4, 0, 4, 9, 0xCD, 0x1F);
        const std::string out = s.render();
        if (t.back_colour_erase) {
            EXPECT_EQ(out.find(t.background(1) + t.clear), t.attributes_off.size()) << harness::visible(out);
            EXPECT_NE(out.find("-\x1b[29b"), std::string::npos) << harness::visible(out);
            EXPECT_LT(out.size(), 100u);
        } else {
            // No bce: cleared cells have the terminal's own colours, so the blue ones are written.
            EXPECT_EQ(out.find(t.attributes_off + t.clear), 0u) << harness::visible(out);
            EXPECT_EQ(out.find("\x1b[29b"), std::string::npos);
            EXPECT_GT(out.size(), 2000u);
        }
        const std::string line = t.can_repeat() && !in_tmux ? "\u2550\x1b[9b" : "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550";
        EXPECT_NE(out.find(line), std::string::npos) << harness::visible(out);
    }
}

TEST(TerminalRender, ColoursAttributesAndMonochrome) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    struct Case {
        const char* type;
        uint8_t attr;
        int mode;
        bool monochrome;
        const char* pen;  // after sgr0; nullptr: the character is not shown at all
    };
    const Case cases[] = {
        {"xterm-256color", 0x4E, 3, false, "\x1b[93m\x1b[41m"},           // yellow on red
        {"xterm-256color", 0x81, 3, false, "\x1b[5m\x1b[34m\x1b[40m"},     // blinking blue
        {"xterm-256color", 0x35, 3, false, "\x1b[35m\x1b[46m"},           // magenta on cyan
        {"xterm-256color", 0x78, 3, false, "\x1b[90m\x1b[47m"},           // dark grey on grey
        {"xterm-256color", 0x4E, 2, false, "\x1b[97m\x1b[40m"},           // black and white: greys
        {"xterm-256color", 0x70, 2, false, "\x1b[30m\x1b[47m"},
        {"xterm-256color", 0x01, 2, false, "\x1b[90m\x1b[40m"},           // blue: dark grey
        {"xterm-256color", 0x07, 2, false, "\x1b[37m\x1b[40m"},           // grey stays grey
        // The monochrome adapter: underline, bright, reverse, normal; no colour at all.
        {"xterm-256color", 0x01, 7, false, "\x1b[4m"},
        {"xterm-256color", 0x09, 7, false, "\x1b[1m\x1b[4m"},
        {"xterm-256color", 0x70, 7, false, "\x1b[7m"},
        {"xterm-256color", 0x1E, 7, false, "\x1b[1m"},
        {"xterm-256color", 0x26, 7, false, ""},
        // A monochrome display (the monitor setting, NO_COLOR): light backgrounds reverse, bright
        // foregrounds bold.
        {"xterm-256color", 0x1F, 3, true, "\x1b[1m"},
        {"xterm-256color", 0x70, 3, true, "\x1b[7m"},
        {"xterm-256color", 0x3F, 3, true, "\x1b[1m\x1b[7m"},
        {"xterm-256color", 0x4E, 3, true, "\x1b[1m"},
        {"xterm-256color", 0x17, 3, true, ""},
        {"xterm-256color", 0x81, 3, true, ""},                             // no blink either
        // 8 colours: a bright foreground is bold.
        {"linux", 0x4E, 3, false, "\x1b[1m\x1b[33m\x1b[41m"},
        {"linux", 0x81, 3, false, "\x1b[5m\x1b[34m\x1b[40m"},
        {"linux", 0x09, 7, false, "\x1b[1m\x1b[4m"},
        // No colours: monochrome whatever the mode.
        {"vt100", 0x1F, 3, false, "\x1b[1m"},
        {"vt100", 0x70, 3, false, "\x1b[7m"},
        {"dumb", 0x70, 3, false, ""},                                     // nothing to show it with
        {"xterm-256color", 0x00, 7, false, nullptr},  // black on black hides, also bright or blinking
        {"xterm-256color", 0x08, 7, false, nullptr},
        {"xterm-256color", 0x88, 7, false, nullptr},
        {"xterm-256color", 0x00, 3, false, nullptr},
        {"xterm-256color", 0x44, 3, false, nullptr},  // red on red
        {"xterm-256color", 0x00, 2, false, nullptr},
        {"vt100", 0x44, 3, false, nullptr},
    };
    for (const auto& c : cases) {
        const TerminalDescription& t = described(c.type);
        Screen s(t);
        s.mode = c.mode;
        s.monochrome = c.monochrome;
        s.render();
        s.image.style = -1;
        s.text(3, 3, "x", c.attr);
        const std::string out = s.render();
        const std::string what = std::string(c.type) + " attribute " + std::to_string(c.attr) + " mode " +
                                 std::to_string(c.mode) + (c.monochrome ? " monochrome: " : ": ") + harness::visible(out);
        if (c.pen == nullptr) {
            EXPECT_EQ(out.find('x'), std::string::npos) << what;
            continue;
        }
        EXPECT_NE(out.find(t.attributes_off + c.pen + "x"), std::string::npos) << what;
    }
}

TEST(TerminalRender, GlyphsAreUtf8InAUtf8Locale) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    Screen s(described("xterm-256color"));
    const uint8_t bytes[] = {0x00, 0x01, 0x1F, 0x7F, 0xC9, 0xCD, 0xB3, 0xDB, 0xFF, 0x41};
    for (int i = 0; i < 10; ++i) s.fill(0, i, 0, i, bytes[i], 0x07);
    const std::string out = s.render();
    EXPECT_NE(out.find("\u263A\u25BC\u2302\u2554\u2550\u2502\u2588\u00A0A"), std::string::npos);
    EXPECT_EQ(out.find("\x1b(0"), std::string::npos);
    EXPECT_EQ(out.find('\x0e'), std::string::npos);
}

// Another locale: each character in its character set; box drawing without a form there through
// the terminal's alternate character set, the rest as ASCII stand-ins; never a byte the set
// cannot show.
TEST(TerminalRender, GlyphsInOtherLocales) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    struct Case {
        const char* type;
        const char* codeset;
        std::string expected;  // what row 0 sends, from its first character on
    };
    const Case cases[] = {
        // xterm's alternate set is G0 (ESC ( 0); box corners and both line styles become single
        // lines, the shade its checker board; the smiley and the e acute stand-ins.
        {"xterm-256color", ascii, "\x1b(0lqk\x1b(Boe\x1b(0a\x1b(B#A"},
        // The Linux console shifts to G1 (SO, SI) and has the solid block; Latin-1 has the
        // accented letter.
        {"linux", latin1, "\x0elqk\x0fo\xE9\x0e" "a0\x0f" "A"},
        // The plain ANSI set has no alternate characters: every one is a stand-in.
        {"", ascii, "+=+oe:#A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.codeset);
        Screen s(described(c.type, c.codeset));
        const uint8_t bytes[] = {0xC9, 0xCD, 0xBB, 0x01, 0x82, 0xB1, 0xDB, 0x41};
        for (int i = 0; i < 8; ++i) s.fill(0, 10 + i, 0, 10 + i, bytes[i], 0x07);
        const std::string out = s.render();
        EXPECT_NE(out.find(c.expected), std::string::npos) << harness::visible(out) << "\n" << harness::visible(c.expected);
    }
    // Latin-1 forms of the characters that have one; the others stand in.
    const TerminalDescription& t = described("linux", latin1);
    const std::pair<uint8_t, std::string> forms[] = {
        {0x9C, "\xA3"}, {0xE1, "\xDF"}, {0xF8, "\xB0"}, {0xFF, "\xA0"}, {0xE3, "p"}, {0x14, "\xB6"}, {0x7F, "^"}};
    for (const auto& [byte, form] : forms) EXPECT_EQ(t.glyph(byte).bytes, form) << int{byte};
    // Plain text (line mode) never uses the alternate set: box drawing stands in.
    EXPECT_TRUE(t.glyph(0xC9).alternate);
    EXPECT_EQ(t.text(0xC9), "+");
    EXPECT_EQ(t.text(0x82), "\xE9");
    EXPECT_EQ(described("xterm-256color").text(0xC9), "\u2554");
    // No character set gets a byte it cannot show: ASCII only in the C locale, and Latin-1's
    // printable bytes (no C1 controls) in ISO-8859-1.
    for (int b = 0; b < 256; ++b) {
        for (const char* type : {"xterm-256color", "linux", "vt100", ""}) {
            for (unsigned char byte : described(type, ascii).glyph(static_cast<uint8_t>(b)).bytes)
                EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << type << " " << b;
            for (unsigned char byte : described(type, latin1).glyph(static_cast<uint8_t>(b)).bytes)
                EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << type << " " << b;
        }
    }
}

// The locale's character set: from LC_ALL, LC_CTYPE or LANG (the first set), by the character set
// its name gives; a name without one is asked of the locale (C: ASCII).
TEST(TerminalRender, TheLocalesCharacterSet) {
    struct Case {
        const char *all, *ctype, *lang, *codeset;
    };
    const Case cases[] = {
        {nullptr, nullptr, "C.UTF-8", "UTF-8"},
        {nullptr, nullptr, "en_US.ISO-8859-1", "ISO-8859-1"},
        {nullptr, "de_DE.ISO-8859-15@euro", "C.UTF-8", "ISO-8859-15"},
        {"C", "de_DE.utf8", "C.UTF-8", "ANSI_X3.4-1968"},
        {nullptr, "en_GB.utf8@phonebook", nullptr, "UTF-8"},
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
        {nullptr, nullptr, "POSIX", "ANSI_X3.4-1968"},
    };
    std::map<std::string, std::string> saved;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name)) saved[name] = v;
    for (const auto& c : cases) {
        const std::pair<const char*, const char*> values[] = {{"LC_ALL", c.all}, {"LC_CTYPE", c.ctype}, {"LANG", c.lang}};
        for (const auto& [name, value] : values) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
        EXPECT_EQ(TerminalDescription::locale_codeset(), c.codeset)
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-");
    }
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (saved.count(name)) ::setenv(name, saved[name].c_str(), 1);
        else ::unsetenv(name);
    }
}

TEST(TerminalRender, Cp437MatchesIconv) {
    iconv_t cd = iconv_open("UTF-32LE", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-32LE", "IBM437");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0x20; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        char32_t code = 0;
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(&code);
        std::size_t inleft = 1, outleft = sizeof code;
        ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<std::size_t>(-1)) << b;
        if (b == 0x7F) continue;  // iconv gives DEL; the PC screen shows the house glyph
        EXPECT_EQ(cp437_unicode(static_cast<uint8_t>(b)), code) << std::hex << b;
        EXPECT_EQ(cp437_from_unicode(code), b) << std::hex << b;
    }
    iconv_close(cd);
    EXPECT_EQ(cp437_unicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437_from_unicode(U'\u2603'), -1);
    // The stand-ins: letters keep their base letter, boxes are drawn with + - = |.
    const std::pair<uint8_t, char> stand_ins[] = {{0x82, 'e'}, {0x9A, 'U'}, {0xC9, '+'}, {0xCD, '='}, {0xC4, '-'},
                                                  {0xBA, '|'}, {0xDB, '#'}, {0x41, 'A'}, {0x00, ' '}};
    for (const auto& [byte, ch] : stand_ins) EXPECT_EQ(cp437_ascii(byte), ch) << int{byte};
}

// The Linux console has cursor shapes of its own; its cnorm brings back the default shape.
TEST(TerminalRender, CursorShapesOnlyWhereTheTerminalHasThem) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    Screen linux(described("linux"));
    linux.render();
    linux.shape = 0x0507;
    EXPECT_EQ(linux.render(), "\x1b[?8c");
    linux.shape = 0x2000;
    EXPECT_EQ(linux.render(), "\x1b[?25l\x1b[?1c");
    linux.shape = 0x0607;
    EXPECT_EQ(linux.render(), "\x1b[?25h\x1b[?0c\x1b[?2c");
    // screen has no shapes at all: only visibility.
    Screen screen(described("screen"));
    screen.render();
    screen.shape = 0x0507;
    EXPECT_EQ(screen.render(), "");
    screen.shape = 0x2000;
    EXPECT_EQ(screen.render(), "\x1b[?25l");
}

// A terminal that cannot move its cursor (dumb) gets whole screens as lines of text, below one
// another; it shows every cell but the bottom right one (writing that would scroll it), both where
// the terminal wraps at once after the last column and where it waits for the next character.
TEST(TerminalRender, TerminalWithoutCursorMovesGetsWholeScreens) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    Screen s(described("dumb"));
    s.fill(0, 0, 0, 79, 'a', 0x07);  // a full line, then an empty one
    s.text(2, 0, "third", 0x70);
    s.fill(10, 0, 10, 79, 'b', 0x1F);
    s.fill(24, 0, 24, 79, 'z', 0x07);
    for (int frame = 0; frame < 2; ++frame) {
        const std::string out = s.render();
        EXPECT_EQ(out.find('\x1b'), std::string::npos);
        for (bool waits : {false, true}) {
            // A typewriter of 25 lines that scrolls at the bottom.
            std::vector<std::string> lines(25, std::string(80, ' '));
            int r = 24, c = 0;  // the previous screen ended on the bottom line
            bool pending = false;
            auto down = [&] {
                if (++r == 25) {
                    lines.erase(lines.begin());
                    lines.emplace_back(80, ' ');
                    r = 24;
                }
            };
            for (char ch : out) {
                if (ch == '\r') { c = 0; pending = false; }
                else if (ch == '\n') { down(); pending = false; }
                else {
                    if (pending) { c = 0; down(); pending = false; }
                    lines[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ch;
                    if (++c == 80) {
                        if (waits) { c = 79; pending = true; }
                        else { c = 0; down(); }
                    }
                }
            }
            for (int row = 0; row < 25; ++row) {
                std::string want = s.row_text(row);
                if (row == 24) want[79] = lines[24][79];
                EXPECT_EQ(lines[static_cast<std::size_t>(row)], want) << "row " << row << (waits ? " (waits)" : "");
            }
        }
        s.text(2, 0, "THIRD", 0x07);
    }
    EXPECT_EQ(s.render(), "");
}

// Random sequences of screen changes, each checked on the emulated terminal, on terminals of
// every kind, in every mode, in colour and monochrome, and on a wider terminal too.
TEST(TerminalRender, EmulatedTerminalAlwaysShowsVideoMemory) {
    if (!entries_installed()) GTEST_SKIP() << "no terminfo entries";
    const std::pair<const char*, const char*> terminals[] = {
        {"xterm-256color", "UTF-8"}, {"linux", "UTF-8"}, {"screen", "UTF-8"}, {"vt100", ascii},
        {"xterm", latin1},           {"tmux-256color", ascii}, {"", "UTF-8"}};
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (const auto& [type, codeset] : terminals) {
        const TerminalDescription& d = described(type, codeset);
        for (int width : {80, 132}) {
            Screen s(d);
            TerminalEmulator t(30, width, d.back_colour_erase, d.utf8());
            t.feed(d.charset_enable);
            for (int step = 0; step < 300; ++step) {
                switch (pick(8)) {
                case 0: {  // a rectangle of one cell value (windows, bars, clears)
                    const int r0 = pick(25), c0 = pick(80);
                    s.fill(r0, c0, std::min(24, r0 + pick(8)), std::min(79, c0 + pick(40)),
                           static_cast<uint8_t>(pick(3) ? ' ' : pick(256)), static_cast<uint8_t>(pick(256)));
                    break;
                }
                case 1:
                case 2:  // scattered cells
                    for (int i = pick(20); i >= 0; --i) {
                        const int r = pick(25), c = pick(80);
                        s.fill(r, c, r, c, static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)));
                    }
                    break;
                case 3: s.text(pick(25), pick(60), "Text \xC9\xCD\xCD\xCD\xBB ----", static_cast<uint8_t>(pick(256))); break;
                case 4: {
                    const int modes[] = {2, 3, 7};
                    s.mode = modes[pick(3)];
                    break;
                }
                case 5: {
                    const uint16_t shapes[] = {0x0607, 0x0507, 0x2000, 0x0B0C, 0x011F};
                    s.row = pick(25);
                    s.column = pick(80);
                    s.shape = shapes[pick(5)];
                    break;
                }
                case 6: s.monochrome = pick(4) == 0; break;
                case 7:
                    if (pick(10) == 0) terminal_image_invalidate(s.image);  // e.g. after a foreign child
                    break;
                }
                t.feed(s.render(width));
                expect_shows(t, s, width);
                if (HasFatalFailure()) {
                    ADD_FAILURE() << (*type ? type : "plain ANSI") << " " << codeset << " width " << width << " step " << step;
                    return;
                }
            }
        }
    }
}

// Random screens on each tested terminal type, in three locales, in colour and monochrome: every
// sequence sent is one the type's terminfo entry has (as infocmp gives it).
TEST(TerminalRender, EverySequenceIsOneTheEntryHas) {
    if (!entries_installed() || !harness::infocmp_available()) GTEST_SKIP() << "no terminfo entries or infocmp";
    std::mt19937 rng(777);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (const char* type : {"linux", "xterm", "xterm-256color", "screen", "tmux-256color", "vt100", "dumb"}) {
        const harness::TerminfoSequences entry(type);
        ASSERT_TRUE(entry.found()) << type;
        for (const char* codeset : {"UTF-8", ascii, latin1}) {
            const TerminalDescription& d = described(type, codeset);
            std::string out = d.charset_enable;
            Screen s(d);
            for (int step = 0; step < 120; ++step) {
                const int r0 = pick(25), c0 = pick(80);
                s.fill(r0, c0, std::min(24, r0 + pick(6)), std::min(79, c0 + pick(50)),
                       static_cast<uint8_t>(pick(2) ? ' ' : pick(256)), static_cast<uint8_t>(pick(256)));
                s.text(pick(25), pick(60), "\xC9\xCD\xCD\xBB\xB1\xB1\xB1  ====", static_cast<uint8_t>(pick(256)));
                if (pick(6) == 0) s.mode = pick(2) ? 7 : pick(2) ? 2 : 3;
                if (pick(6) == 0) s.monochrome = !s.monochrome;
                const uint16_t shapes[] = {0x0607, 0x0507, 0x2000};
                s.shape = shapes[pick(3)];
                s.row = pick(25);
                s.column = pick(80);
                if (pick(15) == 0) terminal_image_invalidate(s.image);
                out += s.render();
            }
            EXPECT_EQ(entry.check(out), "") << type << " " << codeset;
            for (unsigned char b : out) {
                if (std::string(codeset) == ascii) {
                    ASSERT_LT(b, 0x80) << type;
                }
                if (std::string(codeset) == latin1) {
                    ASSERT_TRUE(b < 0x80 || b >= 0xA0) << type;
                }
            }
        }
    }
}

}  // namespace
