// End-to-end test harness: runs a program in a private tmux server (80x25, TERM=xterm-256color,
// LANG=C.UTF-8, UTF-8 mode), sends it keys, reads the screen back as text and with colours, and
// waits for the program to end. Every wait prints the whole screen when it times out.
//
//     harness::RunOptions options;
//     options.directory = suite_dir;
//     harness::TmuxSession s("./qpmain 2", options);
//     ASSERT_TRUE(s.wait_for_text_at(0, "Main Menu")) << s.dump();
//     s.send_keys({"F10", "C-Home", "M-h", "BTab", "Escape", "Enter"});
//     EXPECT_EQ(s.wait_for_exit(), 27);
//
// Tests that need tmux start with: if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// True when a tmux binary can be run.
bool tmux_available();

// How long a wait lasts unless told otherwise. A wait that succeeds ends at once, so the deadline
// costs nothing then; it is long because a loaded machine (sanitizer builds, tests in parallel)
// can take seconds for one screen.
constexpr int default_timeout_ms = 30000;

// Checks every 20 ms until done holds (true) or the time is up (false).
bool wait_until(const std::function<bool()>& done, int timeout_ms = default_timeout_ms);

// Bytes the process has read so far, by every read call (/proc/PID/io rchar); -1 when unknown.
long long bytes_read(int pid);
// Waits until the process has read `count` bytes more than `since` (a bytes_read value) and is
// asleep again, waiting for its next input. A key read this way has been handled.
bool wait_for_read(int pid, long long since, long long count, int timeout_ms = default_timeout_ms);

// UTF-8 characters of a string, one string each.
std::vector<std::string> characters(const std::string& s);
// The text of n cells of a row from column c (UTF-8); a blank for each cell past its end.
std::string cells(const std::string& row, int c, int n);
// Rows with their numbers ("%2d|"), one a line, for failure messages.
std::string numbered_rows(const std::vector<std::string>& rows);
// The string as one word for sh, in single quotes.
std::string shell_quote(const std::string& s);

struct RunOptions {
    std::string directory;                                     // "" = the test's current directory
    // Extra variables for the program. HOME, XDG_CONFIG_HOME and XDG_DATA_HOME are always set to a
    // directory of the session's own, so no test reaches the real home directory.
    std::vector<std::pair<std::string, std::string>> environment;
    int columns = 80;
    int rows = 25;
    // False: tmux ignores the alternate screen, so what a program drew stays after it ended.
    bool alternate_screen = true;
};

// Colours and attributes of one cell as the terminal shows it. Colours are ANSI numbers: 0-7, and
// 8-15 for the bright ones (SGR 90-97); -1 is the terminal's default colour.
struct CellStyle {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, underline = false, reverse = false;
    bool operator==(const CellStyle&) const = default;
};

// Where the terminal's cursor is (0-based); -1 when tmux could not say.
struct CursorPosition {
    int row = -1, column = -1;
    bool operator==(const CursorPosition&) const = default;
};

// The ANSI number the terminal shows for a PC colour (0-15): red and blue bits swapped.
int ansi_colour(int pc_colour);

// The pane at one moment, read in one tmux call: which screen the terminal shows, whether the
// cursor is visible, and the text (one string per row, UTF-8, trailing blanks removed).
struct Pane {
    bool valid = false;  // false when tmux could not be read
    bool alternate = false;
    bool cursor_visible = false;
    std::vector<std::string> rows;

    // One row, "" past the last.
    std::string row(int r) const;
    // The text of n cells from (r, c).
    std::string text_at(int r, int c, int n) const;
    // True when the text stands anywhere in the pane.
    bool shows(const std::string& text) const;
    // The screen state and the rows with their numbers, for failure messages.
    std::string dump() const;
};

class TmuxSession {
public:
    // Starts the command (a shell command line) in a new private tmux server.
    explicit TmuxSession(const std::string& command, const RunOptions& options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // False when the tmux server could not be started.
    bool started() const { return started_; }

    // Named keys as tmux knows them ("Enter", "Escape", "F10", "C-Home", "M-h", "BTab", "Up", ...)
    // or single characters.
    void send_keys(const std::vector<std::string>& keys);
    // Text typed literally.
    void send_text(const std::string& text);
    // Raw bytes, as if the terminal sent them (send-keys -H).
    void send_bytes(const std::string& bytes);

    // The pane now: screen, cursor visibility and text together.
    Pane pane() const;
    // The screen as text: one string per row (UTF-8, trailing blanks removed).
    std::vector<std::string> screen() const;
    // One row (UTF-8), "" past the last.
    std::string row(int r) const;
    // The text of n cells from (r, c) (UTF-8).
    std::string text_at(int r, int c, int n) const;
    // The screen with its SGR sequences (capture-pane -p -e).
    std::string screen_with_colours() const;
    // Colours and attributes of one cell.
    CellStyle cell_style(int r, int c) const;
    // The whole screen with row numbers, for failure messages.
    std::string dump() const;
    // The cursor position.
    CursorPosition cursor() const;
    // True while the pane shows the terminal's alternate screen.
    bool alternate_screen() const;
    // True when the text stands anywhere on the screen now.
    bool shows(const std::string& text) const;

    // Polls until the text appears anywhere, at a row, or at a row and column; false on timeout.
    bool wait_for_text(const std::string& text, int timeout_ms = default_timeout_ms) const;
    bool wait_for_text_at(int r, const std::string& text, int timeout_ms = default_timeout_ms) const;
    bool wait_for_text_at(int r, int c, const std::string& text, int timeout_ms = default_timeout_ms) const;
    // Polls until the text is gone from the screen.
    bool wait_for_text_gone(const std::string& text, int timeout_ms = default_timeout_ms) const;

    // Waits for the program to end: its exit status, or nothing on timeout.
    std::optional<int> wait_for_exit(int timeout_ms = default_timeout_ms) const;
    bool exited() const;

    // The process id of a program running on the session's terminal, by its file name ("qpstart");
    // 0 when there is none.
    int program_pid(const std::string& name) const;

    // Resizes the window (the program gets SIGWINCH).
    void resize(int columns, int rows);

    // The socket of the private server (tmux -S path), in a directory of the session's own that is
    // removed with the session.
    const std::string& socket() const { return socket_; }

    // Runs a tmux command on the private server ({"set", "-g", "alternate-screen", "off"}; ";"
    // between commands) and returns what it printed; its exit status in *status.
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr) const;

private:
    void report_timeout(const std::string& what) const;

    std::string socket_;
    std::string work_dir_;
    std::string status_file_;
    bool started_ = false;
};

}  // namespace harness
