// The in-memory screen and the scripted keyboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/detail/console_state.h"
#include "platform/dos_path.h"
#include "platform/detail/hooks.h"
#include "platform/detail/terminal_state.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "tests/harness/host_files.h"

namespace {

using namespace platform;
namespace pt = platform::testing;

class Console : public ::testing::Test {
protected:
    void SetUp() override { detail::console_test_reset(); }
    void TearDown() override { detail::console_test_reset(); }

    // Fills row r with the letter 'A' + r in attribute 0x10 + r.
    static void fill_rows() {
        for (int r = 0; r < video_rows; ++r) {
            for (int c = 0; c < video_columns; ++c) {
                video_write_cell(r, c, static_cast<uint8_t>('A' + r), static_cast<uint8_t>(0x10 + r));
            }
        }
    }
};

TEST_F(Console, ModeClearsScreenAndSetsCursor) {
    video_write_cell(3, 4, 'x', 0x4E);
    video_set_cursor(5, 6);
    video_set_mode(7);
    EXPECT_EQ(video_mode(), 7);
    EXPECT_EQ(video_read_cell(3, 4), 0x0720);
    int row = -1, column = -1;
    video_get_cursor(row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(video_cursor_shape(), 0x0B0C);
    video_set_mode(3);
    EXPECT_EQ(video_cursor_shape(), 0x0607);
    video_set_mode(5);  // not a text mode of this screen: ignored
    EXPECT_EQ(video_mode(), 3);
}

TEST_F(Console, CellsAreVideoMemory) {
    video_write_cell(24, 79, 0xC9, 0x1F);
    EXPECT_EQ(video_memory()[video_bytes - 2], 0xC9);
    EXPECT_EQ(video_memory()[video_bytes - 1], 0x1F);
    video_memory()[0] = 'Q';
    video_memory()[1] = 0x70;
    EXPECT_EQ(video_read_cell(0, 0), 0x7000 | 'Q');
    EXPECT_EQ(pt::screen_attr(24, 79), 0x1F);
    // Outside the screen: nothing written, nothing read.
    video_write_cell(25, 0, 'x', 0x07);
    video_write_cell(0, 80, 'x', 0x07);
    EXPECT_EQ(video_read_cell(-1, 0), 0);
    EXPECT_EQ(pt::screen_text(0, 78, 5), "  ");
}

TEST_F(Console, ScrollUpAndDown) {
    struct Case {
        int lines, top, left, bottom, right;
        bool down;
        const char* column_5;  // letters of column 5, rows 0..7 ('.' a blank)
        const char* column_0;
    };
    const Case cases[] = {
        {1, 2, 3, 5, 10, false, "ABDEF.GH", "ABCDEFGH"},
        {2, 2, 3, 5, 10, false, "ABEF..GH", "ABCDEFGH"},
        {1, 2, 3, 5, 10, true, "AB.CDEGH", "ABCDEFGH"},
        {0, 2, 3, 5, 10, false, "AB....GH", "ABCDEFGH"},   // 0: blank the rectangle
        {9, 2, 3, 5, 10, true, "AB....GH", "ABCDEFGH"},    // more lines than rows: blank it
        {1, -3, -1, 1, 200, false, "B.CDEFGH", "B.CDEFGH"},  // corners clipped to the screen
        {1, 5, 3, 2, 10, false, "ABCDEFGH", "ABCDEFGH"},   // empty rectangle
    };
    for (const auto& c : cases) {
        fill_rows();
        video_scroll(c.lines, 0x4F, c.top, c.left, c.bottom, c.right, c.down);
        std::string col5, col0;
        for (int r = 0; r < 8; ++r) {
            const uint16_t cell = video_read_cell(r, 5);
            col5 += (cell & 0xFF) == ' ' ? '.' : static_cast<char>(cell & 0xFF);
            if ((cell & 0xFF) == ' ') EXPECT_EQ(cell >> 8, 0x4F);
            else EXPECT_EQ(cell >> 8, 0x10 + (cell & 0xFF) - 'A');
            const auto c0 = static_cast<char>(video_read_cell(r, 0) & 0xFF);
            col0 += c0 == ' ' ? '.' : c0;
        }
        EXPECT_EQ(col5, c.column_5) << c.lines << " " << c.top << " " << c.down;
        EXPECT_EQ(col0, c.column_0) << c.lines << " " << c.top << " " << c.down;
    }
    // Full-screen scroll up brings a blank line in at the bottom.
    fill_rows();
    video_scroll(1, 0x07, 0, 0, 24, 79, false);
    EXPECT_EQ(pt::screen_row_text(23), std::string(80, 'Y'));
    EXPECT_EQ(pt::screen_row_text(24), std::string(80, ' '));
}

TEST_F(Console, TeletypeOutput) {
    video_write_cell(0, 0, ' ', 0x1E);
    console_write("ab\bX\rZ");
    EXPECT_EQ(pt::screen_text(0, 0, 3), "ZX ");
    EXPECT_EQ(pt::screen_attr(0, 0), 0x1E);  // the attribute of the cell is kept
    int row, column;
    video_get_cursor(row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 1);

    console_write("\r\n\b1");  // BS at column 0 stays there
    EXPECT_EQ(pt::screen_text(1, 0, 1), "1");

    // Wrap at the right edge, scroll at the bottom; BEL sounds and writes nothing.
    video_set_cursor(24, 78);
    console_write("pq\a");
    video_get_cursor(row, column);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(pt::screen_text(23, 78, 2), "pq");
    EXPECT_EQ(pt::screen_text(0, 0, 2), "1 ");  // row 1 moved up to row 0
    EXPECT_EQ(pt::sounds().size(), 1u);
    console_write("\n\n");
    EXPECT_EQ(pt::screen_text(21, 78, 2), "pq");
}

// Line mode lasts until the screen is used as a screen.
TEST_F(Console, FullScreenUseEndsLineMode) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool full_screen;
    };
    const Case cases[] = {
        {"teletype text", [] { console_write("text\r\n\b\a"); }, false},
        {"teletype scrolling at the bottom", [] { console_write(std::string(30, '\n') + "x"); }, false},
        {"cursor placed where it is", [] { console_write("ab"); video_set_cursor(0, 2); }, false},
        {"cursor shape", [] { video_set_cursor_shape(cursor_hidden); }, false},
        {"mode that is not a text mode", [] { video_set_mode(5); }, false},
        {"cell read", [] { video_read_cell(3, 3); }, false},
        {"cell written outside the screen", [] { video_write_cell(25, 0, 'x', 0x07); }, false},
        {"cursor placed elsewhere", [] { video_set_cursor(5, 0); }, true},
        {"cell written", [] { video_write_cell(3, 3, 'x', 0x07); }, true},
        {"cell written with what it holds", [] { video_write_cell(0, 0, ' ', 0x07); }, true},
        {"scroll", [] { video_scroll(1, 0x07, 0, 0, 24, 79, false); }, true},
        {"mode set", [] { video_set_mode(3); }, true},
        {"video memory written, then a flush", [] { video_memory()[100] = 'x'; video_flush(); }, true},
        {"video memory written, then text", [] { video_memory()[101] = 0x1F; console_write("a"); }, true},
    };
    for (const auto& c : cases) {
        detail::console_test_reset();
        c.act();
        video_flush();
        EXPECT_EQ(detail::console().full_screen != 0, c.full_screen) << c.what;
    }
    // Once the screen is used as a screen, the session stays full-screen.
    video_set_cursor(1, 1);
    console_write("more");
    video_flush();
    EXPECT_TRUE(detail::console().full_screen);
}

// In line mode teletype output becomes terminal text: code page 437 as UTF-8, CR, LF and BS as
// they are (BS only where the cursor can go back), a CR LF where the line wraps, no BEL byte (the
// bell is the speaker's).
TEST_F(Console, LineModeText) {
    std::string& out = detail::console_line_output();
    console_write(std::string("\bA\xC9\xCD\x01\x00\xFF\r\n\bB\bC\a", 14));
    EXPECT_EQ(out, "A\u2554\u2550\u263A \u00A0\r\nB\bC");
    EXPECT_EQ(pt::sounds().size(), 1u);
    out.clear();
    console_write("\r" + std::string(79, 'x') + "yz");
    EXPECT_EQ(out, "\r" + std::string(79, 'x') + "y\r\nz");
    EXPECT_EQ(pt::screen_text(2, 0, 1), "z");  // video memory has it too
    // Full-screen use: the text is painted from video memory instead.
    out.clear();
    video_write_cell(20, 0, 'q', 0x07);
    console_write("later");
    EXPECT_EQ(out, "");
    EXPECT_EQ(pt::screen_text(2, 1, 5), "later");
}

// The configuration's "sound:" line: the terminal bell (the default) or nothing.
TEST_F(Console, SoundSetting) {
    pt::Environment env;
    const std::filesystem::path conf = env.host_dir('C') + "/platform.conf";
    ::setenv("QUILLPAD_CONFIG", conf.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (env.host_dir('C') + "/data").c_str(), 1);
    struct Case {
        const char* lines;
        bool bell;
    };
    const Case cases[] = {
        {"", true},
        {"sound: off\n", false},
        {"  SOUND :  Off \n", false},
        {"sound: off\nsound: bell\n", true},
        {"sound: loud\n", true},  // not understood: the default
        {"# sound: off\n", true},
    };
    for (const auto& c : cases) {
        detail::sound_set_bell(!c.bell);
        harness::write_file(conf, c.lines);
        drives_configure();
        EXPECT_EQ(detail::sound_bell_on(), c.bell) << c.lines;
    }
    ::unsetenv("QUILLPAD_CONFIG");
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(Console, ScriptedKeys) {
    pt::keys_push_text("aZ1\r\x1b");
    pt::keys_push_scan(scan::f10);
    pt::keys_push(Key{0, scan::ctrl_home});
    EXPECT_EQ(pt::keys_left(), 7u);
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(key_peek(), (Key{'a', 30}));
    const Key expected[] = {{'a', 30}, {'Z', 44}, {'1', 2}, {13, scan::enter}, {27, scan::esc},
                            {0, scan::f10}, {0, scan::ctrl_home}};
    for (const Key& k : expected) EXPECT_EQ(key_read(), k);
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(key_peek(), std::nullopt);
    EXPECT_THROW(key_read(), pt::KeysExhausted);

    pt::keys_push_text("xyz");
    key_discard();
    EXPECT_EQ(pt::keys_left(), 0u);

    std::size_t seen = 0;
    pt::on_key_read([&] { seen = pt::keys_left(); });
    pt::keys_push_text("12");
    key_read();
    EXPECT_EQ(seen, 2u);

    EXPECT_EQ(key_shift_state(), 0);
    pt::set_shift_state(shift_num_lock);
    EXPECT_EQ(key_shift_state(), shift_num_lock);
}

TEST_F(Console, SoundsAreLoggedClicksNeverRingTheBellAndResetClearsAll) {
    sound_tone(7000, 5000);
    sound_click(275, 230);
    sound_tone(1330, 25000);
    EXPECT_EQ(pt::sounds(), (std::vector<std::pair<unsigned, unsigned>>{{7000, 5000}, {275, 230}, {1330, 25000}}));
    EXPECT_EQ(pt::bells(), 2);
    detail::sound_set_bell(false);  // the configuration's "sound: off"
    sound_tone(7000, 5000);
    EXPECT_EQ(pt::bells(), 2);
    video_set_mode(7);
    pt::keys_push_text("a");
    detail::console_test_reset();
    EXPECT_TRUE(pt::sounds().empty());
    EXPECT_EQ(pt::bells(), 0);
    EXPECT_EQ(pt::keys_left(), 0u);
    EXPECT_EQ(video_mode(), 3);
    EXPECT_EQ(pt::screen_row_text(0), std::string(80, ' '));
}

TEST_F(Console, ScreenDumpShowsGlyphs) {
    video_write_cell(2, 0, 0xC9, 0x07);
    video_write_cell(2, 1, 0xCD, 0x07);
    const std::string dump = pt::screen_dump();
    EXPECT_NE(dump.find(" 2|\u2554\u2550\n"), std::string::npos) << dump;
}

}  // namespace

namespace {

// The message of a terminal too small for the screen: whole words on lines that fit the width.
TEST(TooSmallMessage, WrapsAtWordsToFitEveryWidthDownTo20Columns) {
    using platform::detail::too_small_text;
    EXPECT_EQ(too_small_text(60, 25),
              "This terminal is 60x25. The program needs at least 80x25\r\n"
              "(columns x rows): please enlarge the window.");
    EXPECT_EQ(too_small_text(20, 10),
              "This terminal is\r\n20x10. The program\r\nneeds at least 80x25\r\n(columns x rows):\r\n"
              "please enlarge the\r\nwindow.");
    // Below 20 columns a word may be cut, but no line is longer than the terminal is wide.
    for (int columns = 1; columns < 160; ++columns) {
        const std::string text = too_small_text(columns, 24);
        std::string joined;
        std::size_t at = 0;
        while (true) {
            const std::size_t end = text.find("\r\n", at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
            EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << columns << ": " << text;
            joined += (joined.empty() ? "" : " ") + line;
            if (end == std::string::npos) break;
            at = end + 2;
        }
        if (columns < 20) continue;
        EXPECT_EQ(joined, "This terminal is " + std::to_string(columns) +
                              "x24. The program needs at least 80x25 (columns x rows): please enlarge the window.");
    }
}

}  // namespace
