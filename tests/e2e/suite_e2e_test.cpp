// The whole suite end to end: qpstart, qpmain and drvdesk as built, run from a fresh copy of the
// demo suite directory by an interactive shell in tmux, the way a user starts the suite. Besides the
// screens, the tests watch every hand-over between the programs: from the suite's first drawing
// until qpstart ends the terminal stays on its alternate screen and the shell's text never shows;
// afterwards the terminal is the shell's again, in the modes it had, and no program is left behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace {

namespace fs = std::filesystem;

// The shell's own text: its prompt, and a line it prints just before qpstart starts. The line is
// typed as a format, so the command line on the screen does not hold it.
const std::string prompt = "qp-shell$";
const std::string shell_marker = "SHELL-MARKER-LINE";
const std::string start_line =
    "stty -g > ../tty.before; printf 'SHELL-%s\\n' MARKER-LINE; ./qpstart; "
    "echo \"qpstart-exit=$?\"; stty -g > ../tty.after";

constexpr int screen_timeout_ms = harness::default_timeout_ms;

using harness::characters;
using harness::Pane;
using harness::read_file;
using harness::shell_quote;

// Texts a screen must show, each at its row and column (0-based).
struct Place {
    int row, column;
    std::string text;
};
using ScreenText = std::vector<Place>;

// What of the screen is not (yet) there, one line per place; "" when all of it is.
std::string missing(const Pane& s, const ScreenText& screen) {
    std::string text;
    for (const auto& p : screen) {
        const std::string seen = s.text_at(p.row, p.column, static_cast<int>(characters(p.text).size()));
        if (seen != p.text)
            text += "at row " + std::to_string(p.row) + " column " + std::to_string(p.column) + ": \"" +
                    p.text + "\", seen \"" + seen + "\"\n";
    }
    return text;
}

const ScreenText main_menu = {
    {1, 0, "╔"},
    {23, 79, "╝"},
    {2, 24, "Quillpad Version 6.0 - Main Menu"},
    {6, 23, "╔"},
    {19, 56, "╝"},
    {8, 26, "F1 Quillpad's Forms Designer"},
    {10, 26, "F2 Quillpad's Forms Manager "},
    {12, 26, "F3 Quillpad's Configuration "},
    {14, 26, "F4 Quillpad's DriverDesk    "},
    {16, 26, "F5 KEST Product Information "},
    {24, 31, "ENTER=Select Item"},
    {24, 71, "ESC=Exit"},
};

const ScreenText colour_question = {{1, 0, "Do you have a Color monitor? <Y/N> :"}};

const ScreenText drvdesk_menu = {
    {7, 21, "╔"},
    {17, 21, "╚"},
    {8, 22, " Quillpad DriverDesk Menu "},
    {9, 22, " [F1]  Limit Printers List"},
    {16, 22, " [F8]  Transfer Drivers   "},
    {24, 1,
     "[\xE2\x86\x91][\xE2\x86\x93]:Move Menu-Bar             [Enter]:Select Menu Item           [Esc]:Exit"},
};

const ScreenText product_information = {
    {2, 0, std::string(80, ' ')},  // the main menu's title is covered
    {3, 23, "KEST Publishing Product Information"},
    {4, 19, "┌"},
    {21, 61, "┘"},
};

const ScreenText designer_disk_prompt = {
    {22, 3, "Insert the Following Diskette in the Program "},
    {22, 48, "QUILLPAD PROGRAM DISK"},
    {23, 3, "Press any key to continue ...."},
};

// Samples the pane as fast as tmux answers while the suite goes from one screen to the next, and
// notes every sample that shows the shell's screen while the suite runs. Until the suite first
// draws, the shell's screen is expected (a program's console text before that stays on it).
class HandOverWatch {
public:
    explicit HandOverWatch(const harness::TmuxSession& session) : session_(session) {}

    struct Result {
        bool ok = false;
        Pane last;
    };
    // Samples until done holds for a sample (that sample is returned) or the time is up.
    Result until(const std::function<bool(const Pane&)>& done, int timeout_ms = screen_timeout_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        Result r;
        for (;;) {
            Pane s = session_.pane();
            if (s.valid) {
                check(s);
                r.last = std::move(s);
                if (done(r.last)) {
                    r.ok = true;
                    return r;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) return r;
        }
    }
    Result until_screen(const ScreenText& screen) {
        return until([&](const Pane& s) { return missing(s, screen).empty(); });
    }

    // From now on qpstart may end, giving the terminal back to the shell (once).
    void allow_end() { end_allowed_ = true; }

    const std::string& faults() const { return faults_; }

private:
    void check(const Pane& s) {
        if (!suite_drawn_) {
            if (!s.alternate) return;
            suite_drawn_ = true;
        }
        if (!s.alternate) {
            if (!end_allowed_) fault("the terminal left the alternate screen while the suite runs", s);
            left_ = true;
            return;
        }
        if (left_) fault("the alternate screen was entered again after the suite had left it", s);
        for (const std::string& text : {prompt, shell_marker})
            if (s.shows(text)) fault("the shell's text \"" + text + "\" shows while the suite runs", s);
    }
    void fault(const std::string& what, const Pane& s) {
        if (++fault_count_ <= 3) faults_ += what + "; " + s.dump();
    }

    const harness::TmuxSession& session_;
    bool suite_drawn_ = false;
    bool end_allowed_ = false;
    bool left_ = false;
    int fault_count_ = 0;
    std::string faults_;
};

// The alternate-screen switches in what the programs sent to the terminal, in order: 'E' entered,
// 'L' left (private modes 47, 1047 and 1049, alone or among other modes of the same sequence), and
// the offset of the first.
struct Switches {
    std::string events;
    std::size_t first = std::string::npos;
};
Switches alternate_switches(const std::string& bytes) {
    Switches found;
    for (std::size_t i = bytes.find("\x1b[?"); i != std::string::npos; i = bytes.find("\x1b[?", i + 1)) {
        std::size_t j = i + 3;
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'))
            ++j;
        if (j >= bytes.size() || (bytes[j] != 'h' && bytes[j] != 'l')) continue;
        std::istringstream params(bytes.substr(i + 3, j - i - 3));
        for (std::string p; std::getline(params, p, ';');) {
            if (p != "47" && p != "1047" && p != "1049") continue;
            if (found.events.empty()) found.first = i;
            found.events += bytes[j] == 'h' ? 'E' : 'L';
        }
    }
    return found;
}

// True for one or more entries followed by one or more leaves.
bool entered_then_left(const std::string& switches) {
    const std::size_t first_leave = switches.find('L');
    return first_leave != std::string::npos && first_leave > 0 &&
           switches.find('E', first_leave) == std::string::npos;
}

// True for a time of day as the main menu shows it: "02:50am".
bool time_of_day(const std::string& t) {
    auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(t[i])) != 0; };
    return t.size() == 7 && digit(0) && digit(1) && t[2] == ':' && digit(3) && digit(4) &&
           (t[5] == 'a' || t[5] == 'p') && t[6] == 'm';
}

// Processes whose program file lies in the directory (the suite's programs run from its copy).
std::vector<std::string> processes_from(const fs::path& dir) {
    std::vector<std::string> found;
    const std::string prefix = dir.string() + "/";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code link_ec;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", link_ec);
        if (!link_ec && exe.string().rfind(prefix, 0) == 0) found.push_back(pid + " " + exe.string());
    }
    return found;
}

class SuiteE2E : public ::testing::Test {
protected:
    harness::ScratchDir scratch{"qp-suite-e2e"};
    fs::path root, suite;
    std::unique_ptr<harness::TmuxSession> session;
    Pane shown;  // the sample in which the last awaited screen was complete

    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        root = scratch.path();
        ASSERT_FALSE(root.empty()) << "no temporary directory";
        suite = root / "suite";
        fs::create_directories(suite);
        // drvdesk finds no quillpad.sys, so it asks the colour question.
        harness::copy_suite_files(QP_SUITE_DIR, suite, {"quillpad.sys"});
        for (const char* program : {"qpstart", "qpmain", "drvdesk"})
            ASSERT_TRUE(fs::is_regular_file(suite / program))
                << program << " is missing from " << QP_SUITE_DIR;
        harness::write_file(root / "platform.conf", "sound: off\n");
    }

    void TearDown() override {
        session.reset();  // ends the tmux server and whatever still runs in it
        if (root.empty()) return;
        for (const std::string& p : processes_from(suite)) ::kill(static_cast<pid_t>(std::stol(p)), SIGKILL);
    }  // the scratch directory goes with the fixture

    // Removes the suite's files of these DOS names, in any letter case.
    void remove_from_suite(const std::vector<std::string>& names) {
        for (const auto& n : names)
            while (const auto path = harness::find_any_case(suite, n)) fs::remove(*path);
    }

    // Starts an interactive shell in the suite directory, records everything the pane receives and
    // types the line that starts qpstart. The watch is ready before the Enter.
    HandOverWatch start_suite() {
        for (const char* log : {"pane.log", "tty.before", "tty.after"}) fs::remove(root / log);
        harness::RunOptions options;
        options.directory = suite.string();
        options.environment = {{"PS1", prompt + " "},
                               {"QUILLPAD_CONFIG", (root / "platform.conf").string()}};
        session = std::make_unique<harness::TmuxSession>("unset ENV; exec sh -i", options);
        EXPECT_TRUE(session->started());
        EXPECT_TRUE(session->wait_for_text(prompt));
        session->tmux({"pipe-pane", "-O", "cat >> " + shell_quote((root / "pane.log").string())});
        HandOverWatch watch(*session);
        session->send_text(start_line);
        session->send_keys({"Enter"});
        return watch;
    }

    // Esc in the last main menu: qpstart ends with 27 and the terminal is the shell's again.
    void escape_to_the_shell(HandOverWatch& watch) {
        watch.allow_end();
        session->send_keys({"Escape"});
        const auto end = watch.until(exit_line);
        ASSERT_TRUE(end.ok) << "qpstart did not end\n" << end.last.dump();
        EXPECT_TRUE(end.last.shows("qpstart-exit=27")) << end.last.dump();
        EXPECT_FALSE(end.last.alternate) << end.last.dump();
        EXPECT_TRUE(end.last.cursor_visible) << end.last.dump();
        // The shell's screen is back as it was: the marker line printed before qpstart started.
        EXPECT_TRUE(end.last.shows(shell_marker)) << end.last.dump();
        EXPECT_EQ(watch.faults(), "");
        expect_the_shell_back(watch);
    }

    static bool exit_line(const Pane& s) {
        for (const auto& r : s.rows)
            if (r.rfind("qpstart-exit=", 0) == 0) return true;
        return false;
    }

    // How many prompts the shell has printed since qpstart's exit line, in what the pane received.
    int prompts_after_exit() const {
        const std::string stream = read_file(root / "pane.log");
        int count = 0;
        // The exit line has the status; the command line's echo has "$?" there.
        std::size_t exit_at = stream.find("qpstart-exit=");
        while (exit_at != std::string::npos && !std::isdigit(static_cast<unsigned char>(stream[exit_at + 13])))
            exit_at = stream.find("qpstart-exit=", exit_at + 1);
        if (exit_at == std::string::npos) return 0;
        for (std::size_t i = stream.find(prompt, exit_at); i != std::string::npos; i = stream.find(prompt, i + 1))
            ++count;
        return count;
    }
    // True when the cursor stands just after a prompt at the start of its row.
    bool at_prompt() const {
        const harness::CursorPosition at = session->cursor();
        return session->row(at.row) == prompt && at.column == static_cast<int>(prompt.size()) + 1;
    }

    // After the suite: no program of it is left, the terminal is the shell's screen with the cursor
    // shown and the shell's prompt at the cursor, a command typed is echoed and runs, the terminal
    // modes are those the shell had before qpstart started, and the suite entered the alternate
    // screen and left it once, at its end. The shell prints its prompt in its own time (after the
    // exit line it runs stty first): keys typed before it would be echoed before the prompt. A
    // shell that got qpstart's end before qpmain gave the terminal back may have printed its prompt
    // on the alternate screen, which went with it: only then (prompt_may_be_lost) an empty line
    // brings a new one.
    void expect_the_shell_back(HandOverWatch& watch, bool prompt_may_be_lost = false) {
        std::vector<std::string> left;
        harness::wait_until([&] { return (left = processes_from(suite)).empty(); });
        EXPECT_EQ(left, std::vector<std::string>{});

        const auto back = watch.until([](const Pane& s) { return !s.alternate && s.cursor_visible; });
        EXPECT_TRUE(back.ok) << back.last.dump();

        ASSERT_TRUE(harness::wait_until([&] { return prompts_after_exit() >= 1; }))
            << "no prompt after qpstart ended\n" << session->dump();
        if (prompt_may_be_lost && !at_prompt()) {
            session->send_keys({"Enter"});
            ASSERT_TRUE(harness::wait_until([&] { return prompts_after_exit() >= 2; })) << session->dump();
        }
        ASSERT_TRUE(harness::wait_until([&] { return at_prompt(); }))
            << "the shell's prompt is not at the cursor\n" << session->dump();

        const std::string command = "stty -g > ../tty.after; echo done-marker";
        session->send_text(command);
        session->send_keys({"Enter"});
        const auto done = watch.until([](const Pane& s) {
            for (std::size_t r = 0; r + 1 < s.rows.size(); ++r)
                if (s.rows[r] == "done-marker" && s.rows[r + 1].rfind(prompt, 0) == 0) return true;
            return false;
        });
        EXPECT_TRUE(done.ok) << done.last.dump();
        EXPECT_TRUE(done.last.shows(prompt + " " + command)) << done.last.dump();

        const std::string before = read_file(root / "tty.before"), after = read_file(root / "tty.after");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(after, before);

        std::string stream;
        harness::wait_until([&] {
            stream = read_file(root / "pane.log");
            return stream.find("done-marker\r\n") != std::string::npos;
        });
        const Switches switches = alternate_switches(stream);
        EXPECT_NE(stream.find(shell_marker), std::string::npos) << "the pane's output was not recorded";
        EXPECT_LT(stream.find(shell_marker), switches.first);
        EXPECT_TRUE(entered_then_left(switches.events) &&
                    std::count(switches.events.begin(), switches.events.end(), 'L') == 1)
            << "alternate-screen switches (E entered, L left): " << switches.events;

        session->send_text("exit");
        session->send_keys({"Enter"});
        EXPECT_TRUE(session->wait_for_exit().has_value());
    }

    // The process id of the running qpstart; 0 when there is none.
    pid_t qpstart_pid() const {
        for (const std::string& p : processes_from(suite))
            if (p.size() > 8 && p.compare(p.size() - 8, 8, "/qpstart") == 0)
                return static_cast<pid_t>(std::stol(p));
        return 0;
    }

    void expect_first_item_highlighted() {
        EXPECT_EQ(session->cell_style(8, 26).bg, harness::ansi_colour(7)) << session->dump();
        EXPECT_NE(session->cell_style(16, 26).bg, harness::ansi_colour(7)) << session->dump();
    }
};

// Waits for the screen, watching the hand-over; the complete screen is left in `shown`.
#define ASSERT_SCREEN(watch, screen)                                                           \
    do {                                                                                       \
        auto result_ = (watch).until_screen(screen);                                           \
        shown = std::move(result_.last);                                                       \
        ASSERT_TRUE(result_.ok) << #screen " not shown:\n"                                     \
                                << missing(shown, screen) << shown.dump() << (watch).faults(); \
        EXPECT_TRUE(shown.alternate) << #screen " drawn on the shell's screen";                \
    } while (0)

// The main menu drawn afresh: on its first item.
#define ASSERT_MAIN_MENU(watch)          \
    do {                                 \
        ASSERT_SCREEN(watch, main_menu); \
        expect_first_item_highlighted(); \
    } while (0)

TEST_F(SuiteE2E, MainMenuDriverDeskProductInformationAndBackToTheShell) {
    HandOverWatch watch = start_suite();
    ASSERT_MAIN_MENU(watch);
    EXPECT_TRUE(time_of_day(shown.text_at(0, 72, 7))) << shown.dump();

    // F4: qpmain ends with 3, qpstart starts the real drvdesk, which asks its console question over
    // the screen qpmain cleared.
    session->send_keys({"F4"});
    ASSERT_SCREEN(watch, colour_question);
    for (std::size_t r = 0; r < shown.rows.size(); ++r) {
        if (r == 1) continue;
        EXPECT_EQ(shown.rows[r], "") << "row " << r << " of the question's screen\n" << shown.dump();
    }
    session->send_text("y");
    ASSERT_SCREEN(watch, drvdesk_menu);

    // Esc ends drvdesk; qpstart runs qpmain again, which draws its main menu afresh.
    session->send_keys({"Escape"});
    ASSERT_MAIN_MENU(watch);
    EXPECT_FALSE(fs::exists(suite / "quillpad.sys")) << "drvdesk never creates quillpad.sys";

    session->send_keys({"F5"});
    ASSERT_SCREEN(watch, product_information);
    session->send_keys({"Escape"});
    ASSERT_MAIN_MENU(watch);

    escape_to_the_shell(watch);
}

TEST_F(SuiteE2E, DesignerMissingShowsTheProgramDiskPromptAndEscReturnsToTheMainMenu) {
    // No designer and no settings file (which would bring the add-ons' prompts first).
    remove_from_suite({"QP.EXE", "QP", "QP3.SYS", "QPPS.COM", "QPPS", "GVW.EXE", "GVW"});
    HandOverWatch watch = start_suite();
    ASSERT_SCREEN(watch, main_menu);

    session->send_keys({"F1"});
    ASSERT_SCREEN(watch, designer_disk_prompt);

    session->send_keys({"Escape"});
    ASSERT_MAIN_MENU(watch);

    escape_to_the_shell(watch);
}

}  // namespace

// A launcher told to end passes the end on to qpmain and waits for it, then gives the terminal back
// once; a launcher killed outright takes qpmain with it (the kernel tells the child), and qpmain,
// whose parent is gone, gives the terminal back itself. Either way nothing of the suite is left.
TEST_F(SuiteE2E, KilledLauncherTakesItsChildWithItAndTheShellGetsTheTerminalBack) {
    for (const int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig == SIGTERM ? "kill -TERM" : "kill -KILL");
        HandOverWatch watch = start_suite();
        ASSERT_MAIN_MENU(watch);
        const pid_t pid = qpstart_pid();
        ASSERT_GT(pid, 0);
        watch.allow_end();
        ASSERT_EQ(::kill(pid, sig), 0);
        if (sig == SIGTERM) {
            // The terminal is the shell's before qpstart ends, so its exit status reaches the screen.
            const auto end = watch.until(exit_line);
            ASSERT_TRUE(end.ok) << "qpstart did not end\n" << end.last.dump();
            EXPECT_TRUE(end.last.shows("qpstart-exit=143")) << end.last.dump();
            EXPECT_TRUE(end.last.shows(shell_marker)) << end.last.dump();
            EXPECT_EQ(watch.faults(), "");
        }
        // After a kill -KILL the shell and qpmain reach the terminal in either order: only the end
        // state is checked.
        expect_the_shell_back(watch, sig == SIGKILL);
        session.reset();
    }
}
