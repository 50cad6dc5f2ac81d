// The layer in a real terminal: the demo program run in tmux.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/harness/tmux_harness.h"

namespace {

using harness::ansi_colour;
using harness::CellStyle;
using harness::TmuxSession;

class PlatformDemo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "tmux is not installed";
        const std::filesystem::path demo = QP_PLATFORM_DEMO;
        harness::RunOptions options;
        options.directory = demo.parent_path().string();
        session_ = std::make_unique<TmuxSession>("./" + demo.filename().string(), options);
        ASSERT_TRUE(session_->started());
        ASSERT_TRUE(session_->wait_for_text_at(0, 0, " Platform demo ")) << session_->dump();
    }
    TmuxSession& s() { return *session_; }
    std::unique_ptr<TmuxSession> session_;
};

TEST_F(PlatformDemo, ShowsGlyphsAndColours) {
    EXPECT_EQ(s().text_at(2, 2, 4), "╔═══") << s().dump();
    EXPECT_EQ(s().text_at(6, 30, 1), "╝");
    EXPECT_EQ(s().text_at(4, 4, 13), "double ☺ █▒ ▲");
    EXPECT_EQ(s().text_at(2, 40, 2), "┌─");
    struct Case {
        int row, column, pc_fg, pc_bg;
        bool blink;
    };
    const Case cases[] = {
        {0, 1, 0, 7, false},    // black on grey title
        {2, 2, 15, 1, false},   // bright white on blue frame
        {4, 42, 14, 4, false},  // yellow on red
        {7, 2, 12, 0, true},    // blinking bright red on black
    };
    for (const auto& c : cases) {
        const CellStyle st = s().cell_style(c.row, c.column);
        EXPECT_EQ(st.fg, ansi_colour(c.pc_fg)) << c.row << "," << c.column << "\n" << s().screen_with_colours();
        EXPECT_EQ(st.bg, ansi_colour(c.pc_bg)) << c.row << "," << c.column;
        EXPECT_EQ(st.blink, c.blink) << c.row << "," << c.column;
    }
}

TEST_F(PlatformDemo, KeysArriveAsBiosPairs) {
    s().send_keys({"C-Home", "M-h", "BTab", "F10", "Escape", "C-c", "a", "PageDown"});
    s().send_bytes("\x1b[7^");  // rxvt's Ctrl-Home
    const char* expected[] = {"key 0,119", "key 0,35", "key 0,15", "key 0,68", "key 27,1",
                              "key 3,46", "key 97,30", "key 0,81", "key 0,119"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(s().wait_for_text_at(9 + i, 2, expected[i])) << s().dump();
    }
    // A SIGINT from outside is the Ctrl-Break key, and the program lives on.
    const std::string pid = s().row(0).substr(s().row(0).find("pid ") + 4);
    ASSERT_EQ(::kill(std::stoi(pid), SIGINT), 0);
    EXPECT_TRUE(s().wait_for_text_at(18, 2, "key 0,0"));
    s().send_keys({"q"});
    EXPECT_EQ(s().wait_for_exit(), 7);
    EXPECT_TRUE(s().wait_for_text_gone("Platform demo")) << "the alternate screen was not left";
}

TEST_F(PlatformDemo, ChildSharesTheScreenAndSmallTerminalWaits) {
    s().send_keys({"c"});
    ASSERT_TRUE(s().wait_for_text_at(10, 32, "child running")) << s().dump();
    EXPECT_EQ(s().text_at(2, 2, 4), "╔═══");  // the parent's screen under the child's box
    s().send_keys({"x"});
    ASSERT_TRUE(s().wait_for_text_at(8, 2, "child result 3"));
    EXPECT_EQ(s().text_at(10, 32, 13), "child running");  // the child's drawing stays, as on DOS
    s().send_keys({"b"});
    EXPECT_TRUE(s().wait_for_text_at(9, 2, "key 98,48"));

    s().resize(70, 25);
    EXPECT_TRUE(s().wait_for_text("This terminal is 70x25")) << s().dump();
    s().resize(80, 25);
    EXPECT_TRUE(s().wait_for_text_at(0, 0, " Platform demo ")) << s().dump();
    EXPECT_EQ(s().text_at(10, 32, 13), "child running");
    s().send_keys({"q"});
    EXPECT_EQ(s().wait_for_exit(), 7);
}

}  // namespace
