// qpstart end to end in tmux, with shell scripts standing in for qpmain, the forms designer, the
// print driver utility, the two add-ons and the command interpreter. Each stand-in appends its
// name, its arguments and its working directory to runs.log; qpmain takes its exit codes from the
// file codes, one a line (27 once they are used up).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace {

namespace fs = std::filesystem;

// Eight fields split by blanks. qpstart hands them to qpps.com as separate arguments, so a run is
// logged as "qpps.com|P|11|12.0|LPT1|66|0.0|0.0|0.0".
const std::string ps_text = "P 11 12.0 LPT1 66 0.0 0.0 0.0";

// Each test gets a scratch directory of its own. The programs live in suite; the log, the exit
// codes, the hooks and the command interpreter stand one level up, so they never mix with the
// files qpstart looks for.
class LauncherE2E : public ::testing::Test {
protected:
    harness::ScratchDir scratch{"qpstart-e2e"};
    std::string root, suite;

    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path().string();
        suite = root + "/suite";
        fs::create_directories(suite);
        fs::create_directories(root + "/hooks");
        write(root + "/platform.conf", "");
        for (const char* name : {"qpmain", "QP.EXE", "drvdesk", "qpps.com", "gvw.exe"}) stand_in(suite + "/" + name);
        stand_in(root + "/cmd");
    }
    static void write(const std::string& path, const std::string& bytes, bool executable = false) {
        harness::write_file(path, bytes);
        if (executable) ::chmod(path.c_str(), 0755);
    }
    static std::string read(const std::string& path) { return harness::read_file(path); }
    // The script logs its start first, then runs the hook of the same name if there is one, and
    // only then picks its exit status. Only qpmain uses codes: it takes the first line and deletes
    // it, so the next start sees the next code. The root path is pasted between single quotes and
    // must not contain one itself.
    void stand_in(const std::string& path) {
        write(path,
              "#!/bin/sh\n"
              "n=$(basename \"$0\")\n"
              "line=\"$n\"\n"
              "for a in \"$@\"; do line=\"$line|$a\"; done\n"
              "printf '%s @%s\\n' \"$line\" \"$(pwd)\" >> '" + root + "/runs.log'\n"
              "if [ -x '" + root + "/hooks/'\"$n\" ]; then '" + root + "/hooks/'\"$n\"; fi\n"
              "if [ \"$n\" = qpmain ]; then\n"
              "  code=27\n"
              "  if [ -s '" + root + "/codes' ]; then code=$(head -n 1 '" + root + "/codes'); sed -i 1d '" + root + "/codes'; fi\n"
              "  exit $code\n"
              "fi\n"
              "exit 0\n",
              true);
    }
    void hook(const std::string& program, const std::string& body) {
        write(root + "/hooks/" + program, "#!/bin/sh\n" + body + "\n", true);
    }
    // Replaces whatever codes are left. {0, 27} is written as "0" and "27" on two lines, one for
    // each start of qpmain.
    void codes(const std::vector<int>& list) {
        std::string text;
        for (int c : list) text += std::to_string(c) + "\n";
        write(root + "/codes", text);
    }
    // Four digits, then the text ended by a NUL; an empty text gets a second NUL. "1111" with
    // ps_text makes 4 + 29 + 1 = 34 bytes, "0000" with no text makes 6. In the runs below the
    // third digit goes with qpps.com, the fourth with gvw.exe, and the first two with the
    // designer's /M=C and /I.
    void settings(const std::string& digits, const std::string& text) {
        write(suite + "/QP3.SYS", digits + text + '\0' + (text.empty() ? std::string(1, '\0') : ""));
    }
    // One line per start: "name|arg|arg @directory".
    std::vector<std::string> runs() {
        std::vector<std::string> lines;
        std::istringstream in(read(root + "/runs.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string at_suite(const std::string& run) { return run + " @" + suite; }

    // With keep_pane the shell waits two seconds after qpstart, so its last words stay on the pane.
    std::unique_ptr<harness::TmuxSession> start(bool with_comspec = false, bool keep_pane = false) {
        harness::RunOptions options;
        options.directory = suite;
        options.environment = {{"QUILLPAD_CONFIG", root + "/platform.conf"}};
        std::string command = std::string(QPSTART_PATH);
        // COMSPEC is set or unset in the command line itself, so a value inherited from the
        // machine running the tests cannot decide the outcome.
        command = with_comspec ? "COMSPEC='" + root + "/cmd' " + command : "unset COMSPEC; " + command;
        // The status is saved before the sleep, which would otherwise replace it in $?;
        // wait_for_exit still reports qpstart's own.
        if (keep_pane) command += "; code=$?; sleep 2; exit $code";
        auto session = std::make_unique<harness::TmuxSession>(command, options);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(session->started());
        return session;
    }
};

TEST_F(LauncherE2E, DesignerRunWithAddOnsMessagesAndTransferText) {
    settings("1111", ps_text);
    write(suite + "/qptrn.$$$", "  C:\\FORMS\\INVOICE  ");
    // 0 from qpmain asks for the designer, 27 ends the suite.
    codes({0, 27});
    auto s = start();
    ASSERT_TRUE(s->wait_for_text_at(23, 1, " Do you want to download the Fonts file now (Y/N) ?")) << s->dump();
    // The question is 51 characters from column 1, so the answer is typed at column 52. The "n"
    // found there later also shows that the "q" was not echoed.
    EXPECT_EQ(s->cursor(), (harness::CursorPosition{23, 52}));
    s->send_text("q");  // ignored
    s->send_text("n");
    // One prompt after both add-ons unloaded: the PostScript add-on's, at the cursor.
    ASSERT_TRUE(s->wait_for_text_at(17, 3, " Glimpse has unloaded successfully...    Press any key to continue ..."))
        << s->dump();
    EXPECT_EQ(s->row(18), "");
    EXPECT_EQ(s->text_at(23, 52, 1), "n");
    s->send_keys({"Enter"});
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();

    // The add-ons are loaded before the designer and unloaded after it in reverse order. The
    // blanks around the form name in the transfer file are gone from the argument.
    std::vector<std::string> expected{
        at_suite("qpmain|2"),
        at_suite("qpps.com|P|11|12.0|LPT1|66|0.0|0.0|0.0"),
        at_suite("gvw.exe"),
        at_suite("QP.EXE|/M=C|/I|C:\\FORMS\\INVOICE"),
        at_suite("gvw.exe|-u"),
        at_suite("qpps.com|-u"),
        at_suite("qpmain|2"),
    };
    EXPECT_EQ(runs(), expected);
    EXPECT_FALSE(fs::exists(suite + "/qptrn.$$$"));
}

TEST_F(LauncherE2E, PromptsForMissingProgramsUntilTheyAreThere) {
    fs::remove(suite + "/QP.EXE");
    fs::remove(suite + "/drvdesk");
    // 3 asks for the printer utility, 0 for the designer; both are missing, so each brings up its
    // own prompt.
    codes({3, 0, 27});
    auto s = start();
    ASSERT_TRUE(s->wait_for_text_at(22, 48, "Printer Utility PROGRAM DISK")) << s->dump();
    EXPECT_EQ(s->row(22), "   Insert the Following Diskette in the Program Printer Utility PROGRAM DISK");
    EXPECT_EQ(s->row(23), "   Press any key to continue ....");
    s->send_keys({"Escape"});  // skip the utility

    // The label field is cleared: nothing of the longer label before stays.
    ASSERT_TRUE(s->wait_for_text_at(22, 48, "QUILLPAD PROGRAM DISK")) << s->dump();
    // The whole row is compared: the earlier label is 28 characters and this one 21, so an
    // uncleared field would leave seven letters at the end.
    EXPECT_EQ(s->row(22), "   Insert the Following Diskette in the Program QUILLPAD PROGRAM DISK");
    const int pid = s->program_pid("qpstart");
    ASSERT_GT(pid, 0);
    // Taken before the key is sent, or the key's byte might already be counted and the wait would
    // run out. The prompt looks the same before and after, so the screen cannot tell when the key
    // was handled.
    const long long read_before = harness::bytes_read(pid);
    s->send_text("x");  // still missing: the prompt stays
    ASSERT_TRUE(harness::wait_for_read(pid, read_before, 1)) << s->dump();
    EXPECT_FALSE(s->exited());
    // Added only once the first key has been handled, so that key surely met a missing program.
    stand_in(suite + "/QP.EXE");
    s->send_text("x");
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
    std::vector<std::string> expected{at_suite("qpmain|2"), at_suite("qpmain|2"), at_suite("QP.EXE"),
                                      at_suite("qpmain|2")};
    EXPECT_EQ(runs(), expected);
}

TEST_F(LauncherE2E, EscAtTheDesignerPromptStillUnloadsTheAddOns) {
    settings("0011", ps_text);
    fs::remove(suite + "/QP.EXE");
    codes({0, 27});
    auto s = start();
    ASSERT_TRUE(s->wait_for_text_at(23, 1, " Do you want to download the Fonts file now (Y/N) ?")) << s->dump();
    s->send_text("N");
    ASSERT_TRUE(s->wait_for_text_at(22, 48, "QUILLPAD PROGRAM DISK")) << s->dump();
    s->send_keys({"Escape"});
    ASSERT_TRUE(s->wait_for_text_at(17, 3, " Glimpse has unloaded successfully...    Press any key to continue ..."))
        << s->dump();
    s->send_text("x");
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
    std::vector<std::string> expected{at_suite("qpmain|2"), at_suite("qpps.com|P|11|12.0|LPT1|66|0.0|0.0|0.0"),
                                      at_suite("gvw.exe"),  at_suite("gvw.exe|-u"),
                                      at_suite("qpps.com|-u"), at_suite("qpmain|2")};
    EXPECT_EQ(runs(), expected);
}

TEST_F(LauncherE2E, SingleFormIsPassedAndDeletedAListStays) {
    write(suite + "/QPTRN.$$$", "  C:\\F\\ONE  ");
    // The designer leaves a list behind: it is not a single form.
    hook("QP.EXE", "printf 'TWO\\r\\nTHREE\\r\\n@@@@@@@@' > QPTRN.\\$\\$\\$");
    // The first designer run gets the form name and its hook then writes the list. The second run
    // finds that list and must start without an argument.
    codes({0, 0, 27});
    auto s = start();
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
    std::vector<std::string> expected{at_suite("qpmain|2"), at_suite("QP.EXE|C:\\F\\ONE"), at_suite("qpmain|2"),
                                      at_suite("QP.EXE"),   at_suite("qpmain|2")};
    EXPECT_EQ(runs(), expected);
    EXPECT_EQ(read(suite + "/QPTRN.$$$"), "TWO\r\nTHREE\r\n@@@@@@@@");
}

TEST_F(LauncherE2E, QpmainRunsFromTheStartDirectoryAfterTheUtility) {
    hook("drvdesk", "cd / && exit 5");
    // 4 starts qpmain again with no other program between, while 3 runs the utility first.
    codes({3, 4, 3, 27});
    auto s = start();
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
    std::vector<std::string> expected{at_suite("qpmain|2"), at_suite("drvdesk"), at_suite("qpmain|2"),
                                      at_suite("qpmain|2"), at_suite("drvdesk"), at_suite("qpmain|2")};
    EXPECT_EQ(runs(), expected);
}

// The file is there but not executable, which gives a different message from a missing file.
// Escape at the prompt gives up, and the exit status is still 27.
TEST_F(LauncherE2E, QpmainThatCannotStartDoesNotSpin) {
    ::chmod((suite + "/qpmain").c_str(), 0644);
    auto s = start(false, true);
    ASSERT_TRUE(s->wait_for_text_at(22, 48, "QUILLPAD PROGRAM DISK")) << s->dump();
    const int pid = s->program_pid("qpstart");
    ASSERT_GT(pid, 0);
    const long long read_before = harness::bytes_read(pid);
    s->send_text("x");  // tries again, and asks again
    ASSERT_TRUE(harness::wait_for_read(pid, read_before, 1)) << s->dump();
    EXPECT_TRUE(s->wait_for_text_at(23, 3, "Press any key to continue ....")) << s->dump();
    EXPECT_FALSE(s->exited());
    s->send_keys({"Escape"});
    // On the shell's screen, once the suite's screen is gone: what could not be run, and where.
    EXPECT_TRUE(s->wait_for_text("qpstart: qpmain (QPMAIN.EXE) in " + suite + " could not be run")) << s->dump();
    EXPECT_FALSE(s->alternate_screen());
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
    EXPECT_TRUE(runs().empty());
}

// The counterpart with no file at all: the message says "no qpmain" instead of "could not be run".
TEST_F(LauncherE2E, MissingQpmainIsNamedWithItsDirectoryAfterTheScreenIsGiven) {
    fs::remove(suite + "/qpmain");
    auto s = start(false, true);
    ASSERT_TRUE(s->wait_for_text_at(22, 48, "QUILLPAD PROGRAM DISK")) << s->dump();
    s->send_keys({"Escape"});
    EXPECT_TRUE(s->wait_for_text("qpstart: no qpmain (QPMAIN.EXE) in " + suite)) << s->dump();
    EXPECT_FALSE(s->alternate_screen());
    EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
}

TEST_F(LauncherE2E, FontDownloadThroughComspec) {
    // With the fourth digit 0 only qpps.com is loaded, so gvw.exe appears in neither run.
    settings("1110", ps_text);
    codes({0, 27});
    {
        auto s = start(true);
        ASSERT_TRUE(s->wait_for_text_at(23, 1, " Do you want to download the Fonts file now (Y/N) ?")) << s->dump();
        s->send_text("y");
        // The unload message follows the download message at the cursor and wraps at column 80.
        ASSERT_TRUE(s->wait_for_text_at(24, 0, "ny key to continue ...")) << s->dump();
        // The download message fills columns 1 to 37 and the unload message follows from column
        // 38. Its prompt starts at column 69, leaving 11 cells before the edge, so "Press any"
        // breaks after the "a".
        EXPECT_EQ(s->text_at(23, 69, 11), "    Press a");
        EXPECT_EQ(s->text_at(23, 1, 37), "Downloading 'extend.ps' Font File....");
        s->send_text("x");
        EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
        std::vector<std::string> r = runs();
        // Guards the index below. The copy is the third start, after qpmain and the add-on and
        // before the designer.
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r[2], at_suite("cmd|/C|Copy extend.ps torqspl"));
    }
    fs::remove(root + "/runs.log");
    codes({0, 27});
    {
        auto s = start(false);
        ASSERT_TRUE(s->wait_for_text_at(23, 1, " Do you want to download the Fonts file now (Y/N) ?")) << s->dump();
        s->send_text("Y");
        ASSERT_TRUE(s->wait_for_text_at(23, 1, "Unable to find 'extend.ps' file..Press Any key to continue")) << s->dump();
        s->send_text("x");
        // The failure message ends at column 58 and the unload prompt follows it at 59. Each waits
        // for a key of its own, hence two keys here.
        ASSERT_TRUE(s->wait_for_text_at(23, 59, "    Press any key to ")) << s->dump();
        s->send_text("x");
        EXPECT_EQ(s->wait_for_exit(), 27) << s->dump();
        // No cmd line this time, yet the designer still runs: a failed font download does not stop
        // the rest.
        std::vector<std::string> expected{at_suite("qpmain|2"), at_suite("qpps.com|P|11|12.0|LPT1|66|0.0|0.0|0.0"),
                                          at_suite("QP.EXE|/M=C|/I"), at_suite("qpps.com|-u"), at_suite("qpmain|2")};
        EXPECT_EQ(runs(), expected);
    }
}

}  // namespace
