// The layer in a real terminal: the demo program run in tmux.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/harness/host_files.h"
#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace {

using harness::ansi_colour;
using harness::CellStyle;
using harness::TmuxSession;

class PlatformDemo : public ::testing::Test {
protected:
    // The demo runs in a directory of its own beside a shell script "foreign" that writes to the
    // terminal and ends once the file "go" is there.
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_FALSE(dir_.empty());
        std::filesystem::copy_file(QP_PLATFORM_DEMO, dir_ / "platform_demo",
                                   std::filesystem::copy_options::overwrite_existing);
        harness::write_file(dir_ / "foreign",
                            "#!/bin/sh\nprintf '\\033[2J\\033[HFOREIGN OUTPUT'\n"
                            "while [ ! -e go ]; do sleep 0.02; done\nexit 4\n");
        std::filesystem::permissions(dir_ / "foreign", std::filesystem::perms::owner_all);
        harness::RunOptions options;
        options.directory = dir_.string();
        session_ = std::make_unique<TmuxSession>("./platform_demo", options);
        ASSERT_TRUE(session_->started());
        ASSERT_TRUE(session_->wait_for_text_at(0, 0, " Platform demo ")) << session_->dump();
    }
    void TearDown() override { session_.reset(); }
    TmuxSession& s() { return *session_; }
    int demo_pid() {
        const std::string top = s().row(0);
        return std::stoi(top.substr(top.find("pid ") + 4));
    }
    harness::ScratchDir scratch_{"qp-demo"};
    const std::filesystem::path& dir_ = scratch_.path();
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
    // A SIGINT from outside is the Ctrl-Break key, and the program lives on. Without job control
    // (as here) Ctrl-Z is a key too.
    ASSERT_EQ(::kill(demo_pid(), SIGINT), 0);
    EXPECT_TRUE(s().wait_for_text_at(18, 2, "key 0,0"));
    s().send_keys({"C-z"});
    EXPECT_TRUE(s().wait_for_text_at(19, 2, "key 26,44"));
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

TEST_F(PlatformDemo, WhatAProgramDrawsReachesTheTerminalWhileItMakesFileCallsWithoutWaiting) {
    s().send_keys({"w"});
    ASSERT_TRUE(s().wait_for_text_at(8, 2, "working")) << s().dump();
    harness::write_file(dir_ / "go", "");
    EXPECT_TRUE(s().wait_for_text_at(8, 2, "done")) << s().dump();
    s().send_keys({"q"});
    EXPECT_EQ(s().wait_for_exit(), 7);
}

// At 20 columns the message shows in whole words; keys typed while it shows are thrown away, so an
// Esc typed then cannot act on a screen the user never saw.
TEST_F(PlatformDemo, KeysTypedWhileTheTerminalIsTooSmallAreThrownAway) {
    const int pid = demo_pid();
    s().resize(20, 25);
    ASSERT_TRUE(s().wait_for_text_at(0, 0, "This terminal is")) << s().dump();
    const char* rows[] = {"This terminal is", "20x25. The program", "needs at least 80x25", "(columns x rows):",
                          "please enlarge the", "window."};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(s().row(r), rows[r]) << s().dump();
    const long long read_before = harness::bytes_read(pid);
    s().send_keys({"a", "Escape", "F10", "q"});
    // All of it read before the terminal grows: a, Esc, F10 (Esc [ 2 1 ~) and q are 8 bytes.
    ASSERT_TRUE(harness::wait_for_read(pid, read_before, 8)) << s().dump();
    s().resize(80, 25);
    ASSERT_TRUE(s().wait_for_text_at(0, 0, " Platform demo ")) << s().dump();
    s().send_keys({"x"});
    EXPECT_TRUE(s().wait_for_text_at(9, 2, "key 120,45")) << s().dump();
    EXPECT_FALSE(s().exited());
}

}  // namespace

namespace {

TEST_F(PlatformDemo, ForeignChildOutputIsPaintedOver) {
    s().send_keys({"f"});
    ASSERT_TRUE(s().wait_for_text("FOREIGN OUTPUT")) << s().dump();
    harness::write_file(dir_ / "go", "");
    ASSERT_TRUE(s().wait_for_text_at(8, 2, "foreign result 4")) << s().dump();
    EXPECT_TRUE(s().wait_for_text_gone("FOREIGN OUTPUT"));
    EXPECT_EQ(s().text_at(2, 2, 4), "╔═══") << s().dump();
    EXPECT_EQ(s().cell_style(2, 2).bg, ansi_colour(1));
}

TEST_F(PlatformDemo, TerminationSignalGivesTheTerminalBack) {
    ASSERT_EQ(::kill(demo_pid(), SIGTERM), 0);
    EXPECT_EQ(s().wait_for_exit(), 128 + SIGTERM);
    EXPECT_TRUE(s().wait_for_text_gone("Platform demo")) << "the alternate screen was not left";
}

// A wait begun under an EndDeferral ends as Esc when the end comes; the end follows the deferral.
TEST_F(PlatformDemo, AnEndHeldOffEndsTheWaitThenTheProgram) {
    s().send_keys({"d"});
    ASSERT_TRUE(s().wait_for_text_at(8, 2, "holding the end")) << s().dump();
    ASSERT_EQ(::kill(demo_pid(), SIGTERM), 0);
    EXPECT_EQ(s().wait_for_exit(), 128 + SIGTERM);
    EXPECT_TRUE(s().wait_for_text_gone("Platform demo")) << "the alternate screen was not left";
    EXPECT_EQ(harness::read_file(dir_ / "HELD.TXT"), "wait ended by 27");
}

TEST_F(PlatformDemo, AbortGivesTheTerminalBack) {
    s().send_keys({"!"});
    const auto status = s().wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(s().wait_for_text_gone("double")) << "the alternate screen was not left";
}

TEST_F(PlatformDemo, UndefinedBehaviourReportGivesTheTerminalBack) {
    s().send_keys({"U"});
    // Without a sanitizer the overflow passes unnoticed and the program goes on: it shows the key.
    ASSERT_TRUE(harness::wait_until([&] { return s().exited() || s().text_at(9, 2, 9) == "key 85,22"; }))
        << s().dump();
    if (!s().exited()) s().send_keys({"q"});
    EXPECT_TRUE(s().wait_for_exit().has_value());
    EXPECT_TRUE(s().wait_for_text_gone("double")) << "the alternate screen was not left";
    EXPECT_FALSE(s().alternate_screen());
}

TEST_F(PlatformDemo, CrashGivesTheTerminalBack) {
    s().send_keys({"S"});
    const auto status = s().wait_for_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);  // 139 here, or a sanitizer's report and status
    EXPECT_TRUE(s().wait_for_text_gone("double")) << "the alternate screen was not left";
}

}  // namespace

namespace {

// The demo started from an interactive bash with job control (prompt "prompt$ "); the shell is
// left with "exit 0" at the end of each test.
class PlatformDemoInShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "tmux is not installed";
        if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "bash is not installed";
        harness::RunOptions options;
        options.directory = std::filesystem::path(QP_PLATFORM_DEMO).parent_path().string();
        options.environment = {{"PS1", "prompt$ "}};
        session_ = std::make_unique<TmuxSession>("bash --norc --noprofile -i", options);
        ASSERT_TRUE(session_->wait_for_text("prompt$")) << session_->dump();
        session_->send_text("./platform_demo");
        session_->send_keys({"Enter"});
        ASSERT_TRUE(session_->wait_for_text_at(0, 0, " Platform demo ")) << session_->dump();
    }
    // Quits the demo and ends the shell.
    void quit_demo_and_shell() {
        TmuxSession& s = *session_;
        s.send_keys({"q"});
        EXPECT_TRUE(s.wait_for_text_gone("Platform demo"));
        s.send_text("exit 0");
        s.send_keys({"Enter"});
        EXPECT_EQ(s.wait_for_exit(), 0);
    }
    std::unique_ptr<TmuxSession> session_;
};

// Under a shell with job control, Ctrl-Z stops the program with the shell's screen shown, and fg
// brings the program's screen back.
TEST_F(PlatformDemoInShell, CtrlZSuspendsAndFgResumes) {
    TmuxSession& s = *session_;
    s.send_keys({"a", "C-z"});
    ASSERT_TRUE(s.wait_for_text("Stopped")) << s.dump();
    EXPECT_TRUE(s.wait_for_text_gone("Platform demo"));
    s.send_text("fg");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(0, 0, " Platform demo ")) << s.dump();
    EXPECT_EQ(s.text_at(9, 2, 9), "key 97,30");  // the screen as it was
    s.send_keys({"b"});
    EXPECT_TRUE(s.wait_for_text_at(10, 2, "key 98,48")) << s.dump();  // raw mode again
    quit_demo_and_shell();
}

// Ctrl-Z while a child program runs stops both; after fg the child owns the terminal again (its
// parent, waiting for it, leaves the terminal alone) and the parent takes it back when it ends.
TEST_F(PlatformDemoInShell, CtrlZDuringAChildResumesTheChild) {
    TmuxSession& s = *session_;
    s.send_keys({"c"});
    ASSERT_TRUE(s.wait_for_text_at(10, 32, "child running")) << s.dump();
    s.send_keys({"C-z"});
    ASSERT_TRUE(s.wait_for_text("Stopped")) << s.dump();
    EXPECT_FALSE(s.alternate_screen());
    s.send_text("fg");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(10, 32, "child running")) << s.dump();
    EXPECT_TRUE(s.alternate_screen());
    EXPECT_EQ(s.cursor(), (harness::CursorPosition{10, 46}));  // the child's cursor
    s.send_keys({"x"});  // the child's key: it ends
    ASSERT_TRUE(s.wait_for_text_at(8, 2, "child result 3")) << s.dump();
    s.send_keys({"b"});
    EXPECT_TRUE(s.wait_for_text_at(9, 2, "key 98,48")) << s.dump();
    quit_demo_and_shell();
}

}  // namespace

namespace {

// A program run on its own from a shell: the shell prints a line, runs the demo, prints the
// demo's exit status and lives on, so the shell's screen can be read after the program ended.
class ShellScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession& run(const std::string& demo_arguments) {
        harness::RunOptions options;
        options.directory = std::filesystem::path(QP_PLATFORM_DEMO).parent_path().string();
        session_ = std::make_unique<TmuxSession>(
            "printf 'shell line\\n'; ./platform_demo " + demo_arguments + "; echo \"status $?\"; sleep 10",
            options);
        EXPECT_TRUE(session_->started());
        return *session_;
    }
    std::unique_ptr<TmuxSession> session_;
};

// Teletype output alone is written as text in the shell's own screen, and stays there.
TEST_F(ShellScreen, TextOfALineModeProgramStays) {
    TmuxSession& s = run("text");
    ASSERT_TRUE(s.wait_for_text_at(5, 0, ">")) << s.dump();
    const std::vector<std::string> shown = {"shell line", "Line one ╔═╗ ☺", "abX", std::string(80, '-'),
                                            "-----", ">"};
    const auto screen = s.screen();
    for (std::size_t r = 0; r < shown.size(); ++r) {
        EXPECT_EQ(r < screen.size() ? screen[r] : std::string(), shown[r]) << s.dump();
    }
    EXPECT_EQ(s.cursor(), (harness::CursorPosition{5, 2})) << s.dump();
    EXPECT_FALSE(s.alternate_screen());  // not even for the bell in the middle of the text
    s.send_keys({"a"});
    ASSERT_TRUE(s.wait_for_text("status 1")) << s.dump();
    EXPECT_EQ(s.row(5), "> bye");  // the line ended when the program left
    EXPECT_EQ(s.row(6), "status 1");
    EXPECT_EQ(s.row(1), "Line one ╔═╗ ☺");
    EXPECT_EQ(s.row(3), std::string(80, '-'));
    EXPECT_FALSE(s.alternate_screen());
}

// A question asked as text before the program drew is on the shell's screen afterwards, on a line
// of its own: the shell's next text starts on the next line.
TEST_F(ShellScreen, TextLeftInTheMiddleOfALineIsEndedWhenTheProgramLeaves) {
    TmuxSession& s = run("ask");
    ASSERT_TRUE(s.wait_for_text_at(1, 0, "Question?")) << s.dump();
    s.send_keys({"y"});
    ASSERT_TRUE(s.wait_for_text_at(0, 0, " Answered ")) << s.dump();
    s.send_keys({"z"});
    ASSERT_TRUE(s.wait_for_text("status 0")) << s.dump();
    EXPECT_EQ(s.row(1), "Question?") << s.dump();
    EXPECT_EQ(s.row(2), "status 0") << s.dump();
    EXPECT_FALSE(s.alternate_screen());
}

// A program that draws takes the alternate screen and leaves the shell's screen as it was.
TEST_F(ShellScreen, FullScreenProgramLeavesTheShellScreenAsItWas) {
    TmuxSession& s = run("");
    ASSERT_TRUE(s.wait_for_text_at(0, 0, " Platform demo ")) << s.dump();
    EXPECT_TRUE(s.alternate_screen());
    s.send_keys({"q"});
    ASSERT_TRUE(s.wait_for_text("status 7")) << s.dump();
    EXPECT_EQ(s.row(0), "shell line") << s.dump();
    EXPECT_EQ(s.row(1), "status 7");
    EXPECT_EQ(s.row(2), "");
    EXPECT_EQ(s.cursor(), (harness::CursorPosition{2, 0}));
    EXPECT_FALSE(s.alternate_screen());
}

// The session's first program writes text, its child draws: the alternate screen stays up until
// the first program ends, then the shell's screen holds only what was written as text.
TEST_F(ShellScreen, ChildThatDrawsMakesTheLeaderLeaveTheAlternateScreen) {
    TmuxSession& s = run("lead");
    ASSERT_TRUE(s.wait_for_text_at(10, 32, "child running")) << s.dump();
    EXPECT_TRUE(s.alternate_screen());
    EXPECT_EQ(s.row(0), "leader text");  // the teletype text is in video memory too
    s.send_keys({"x"});
    ASSERT_TRUE(s.wait_for_text("after child")) << s.dump();
    EXPECT_TRUE(s.alternate_screen());
    s.send_keys({"y"});
    ASSERT_TRUE(s.wait_for_text("status 0")) << s.dump();
    const std::vector<std::string> shown = {"shell line", "leader text", "status 0", ""};
    for (std::size_t r = 0; r < shown.size(); ++r) EXPECT_EQ(s.row(static_cast<int>(r)), shown[r]) << s.dump();
    EXPECT_FALSE(s.alternate_screen());
}

}  // namespace
