// The renderer: exact bytes for the basic cases, and what an emulated terminal shows after
// sequences of changes.
#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <random>

#include "platform/terminal_render.h"
#include "terminal_emulator.h"

namespace {

using namespace platform;

struct Screen {
    uint8_t cells[video_bytes];
    int mode = 3, row = 0, column = 0;
    uint16_t shape = 0x0607;
    TerminalImage image{};

    Screen() {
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
    std::string render(int terminal_columns = 80) {
        RenderInput in;
        in.cells = cells;
        in.mode = mode;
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
    TerminalEmulator repainted(30, width);
    repainted.feed(whole.render(width));
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const EmulatedCell& got = t.at(r, c);
            const EmulatedCell& want = repainted.at(r, c);
            ASSERT_EQ(got.glyph, want.glyph) << r << "," << c;
            ASSERT_EQ(got.bg, want.bg) << r << "," << c;
            ASSERT_EQ(got.underline, want.underline) << r << "," << c;
            if (want.glyph != U' ') {  // a blank shows neither its foreground nor its blink
                ASSERT_EQ(got.fg, want.fg) << r << "," << c;
                ASSERT_EQ(got.blink, want.blink) << r << "," << c;
            }
        }
    }
    const bool visible = !(s.shape & cursor_hidden);
    ASSERT_EQ(t.cursor_visible(), visible);
    if (visible) {
        ASSERT_EQ(t.row(), s.row);
        ASSERT_EQ(t.column(), s.column);
    }
}

TEST(TerminalRender, FirstScreenThenOnlyChanges) {
    Screen s;
    std::string expected = "\x1b[0m\x1b[2J\x1b[H\x1b[0;30;40m\x1b[K";
    for (int r = 1; r < 25; ++r) expected += "\n\x1b[K";
    expected += "\x1b[H\x1b[4 q\x1b[?25h";
    EXPECT_EQ(s.render(), expected);
    EXPECT_EQ(s.render(), "");  // nothing changed: nothing sent

    s.text(5, 10, "Hi", 0x1F);
    EXPECT_EQ(s.render(), "\x1b[6;11H\x1b[97;44mHi\x1b[H");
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
}

TEST(TerminalRender, ColoursAndMonochrome) {
    struct Case {
        uint8_t attr;
        int mode;
        const char* sgr;  // nullptr: the character is not shown at all
    };
    const Case cases[] = {
        {0x4E, 3, "\x1b[0;93;41m"},    // yellow on red
        {0x81, 3, "\x1b[0;34;40;5m"},  // blinking blue
        {0x35, 3, "\x1b[0;35;46m"},    // magenta on cyan
        {0x78, 3, "\x1b[0;90;47m"},    // dark grey on grey
        {0x01, 7, "\x1b[0;37;40;4m"},  // monochrome underline
        {0x09, 7, "\x1b[0;97;40;4m"},  // bright underline
        {0x70, 7, "\x1b[0;30;47m"},    // reverse video
        {0x1E, 7, "\x1b[0;97;40m"},    // any other: normal, here bright
        {0x26, 7, "\x1b[0;37;40m"},
        {0x4E, 2, "\x1b[0;97;40m"},    // black and white: shades of grey
        {0x1F, 2, "\x1b[0;97;40m"},
        {0x70, 2, "\x1b[0;30;47m"},
        {0x01, 2, "\x1b[0;90;40m"},    // blue: dark grey
        {0x07, 2, "\x1b[0;37;40m"},    // grey stays grey
        {0x00, 7, nullptr},            // black on black hides, also bright or blinking
        {0x08, 7, nullptr},
        {0x88, 7, nullptr},
        {0x00, 3, nullptr},
        {0x44, 3, nullptr},            // red on red
        {0x00, 2, nullptr},
    };
    for (const auto& c : cases) {
        Screen s;
        s.mode = c.mode;
        s.render();
        s.image.style = -1;
        s.text(3, 3, "x", c.attr);
        const std::string out = s.render();
        if (c.sgr == nullptr) {
            EXPECT_EQ(out.find('x'), std::string::npos) << std::hex << int(c.attr) << " mode " << c.mode << ": " << out.substr(1);
            continue;
        }
        EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos)
            << std::hex << int(c.attr) << " mode " << c.mode << ": " << out.substr(1);
    }
}

TEST(TerminalRender, GlyphsAreUtf8NeverLineDrawingSet) {
    Screen s;
    const uint8_t bytes[] = {0x00, 0x01, 0x1F, 0x7F, 0xC9, 0xCD, 0xB3, 0xDB, 0xFF, 0x41};
    for (int i = 0; i < 10; ++i) s.fill(0, i, 0, i, bytes[i], 0x07);
    const std::string out = s.render();
    EXPECT_NE(out.find("\u263A\u25BC\u2302\u2554\u2550\u2502\u2588\u00A0A"), std::string::npos);
    EXPECT_EQ(out.find("\x1b("), std::string::npos);
    EXPECT_EQ(out.find('\x0e'), std::string::npos);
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
}

// Random sequences of screen changes, each checked on the emulated terminal, in every mode and
// on a wider terminal too.
TEST(TerminalRender, EmulatedTerminalAlwaysShowsVideoMemory) {
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int width : {80, 132}) {
        Screen s;
        TerminalEmulator t(30, width);
        for (int step = 0; step < 400; ++step) {
            switch (pick(7)) {
            case 0: {  // a rectangle of one cell value (windows, bars, clears)
                const int r0 = pick(25), c0 = pick(80);
                s.fill(r0, c0, std::min(24, r0 + pick(8)), std::min(79, c0 + pick(40)),
                       static_cast<uint8_t>(pick(3) ? ' ' : pick(256)), static_cast<uint8_t>(pick(256)));
                break;
            }
            case 1:
            case 2:  // scattered cells
                for (int i = pick(20); i >= 0; --i) {
                    s.fill(pick(25), pick(80), 0, -1, 0, 0);
                    const int r = pick(25), c = pick(80);
                    s.fill(r, c, r, c, static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)));
                }
                break;
            case 3: s.text(pick(25), pick(60), "Text \xC9\xCD\xBB", static_cast<uint8_t>(pick(256))); break;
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
            case 6:
                if (pick(10) == 0) terminal_image_invalidate(s.image);  // e.g. after a foreign child
                break;
            }
            t.feed(s.render(width));
            expect_shows(t, s, width);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "width " << width << " step " << step;
                return;
            }
        }
    }
}

}  // namespace
