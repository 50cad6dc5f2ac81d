/*
 * Runs a program inside a tmux server of its own, and lets a test type into it and look at the
 * resulting screen. The session's methods start tmux clients through run(), which reach the server
 * by the socket in the session's scratch directory, and parse what they print. The wait functions
 * repeat such queries through wait_until() until the condition holds or the time is up. The
 * constructor's shell line leaves the program's exit status in a file for exited() and
 * wait_for_exit(). The process functions read /proc instead, to find the program and follow its
 * input.
 */
#include "tmux_harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <thread>

namespace harness {
namespace {

// Runs a program with arguments (no shell) and returns what it wrote to stdout.
std::string run(const std::vector<std::string>& args, int* status) {
    int out[2];
    if (::pipe(out) != 0) {
        if (status) *status = -1;
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        // With its input and error output on /dev/null, the program can neither take input meant
        // for the test nor write messages among the test's own.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 2);
        }
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block,
    // and waiting first would then never return. The end comes only because the parent has closed
    // its copy of the write end.
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    ::close(out[0]);
    int st = 0;
    while (pid > 0 && ::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    // A program that could not be executed gives 127, from the child's _exit. A failed fork or an
    // end by a signal gives -1.
    if (status) *status = pid > 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return text;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string rtrim(std::string s) {
    const auto end = s.find_last_not_of(' ');
    // A string of nothing but spaces has no last other character, and is then erased whole.
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

void apply_sgr(const std::string& params, CellStyle& st) {
    std::vector<int> p;
    std::string number;
    // The added semicolon closes the last number. An empty number counts as 0, so a sequence
    // without parameters resets the style.
    for (char c : params + ";") {
        if (c == ';' || c == ':') {
            p.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            number.clear();
        } else {
            number += c;
        }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Colours 90 to 97 and 100 to 107 become 8 to 15, the numbers that 38;5;n and 48;5;n use
        // for them; -1 is the default colour. For "1;38;5;12" the 1 sets bold, then 38 followed by
        // 5 takes 12 as the foreground.
        const int v = p[i];
        if (v == 0) st = CellStyle{};
        else if (v == 1) st.bold = true;
        else if (v == 4) st.underline = true;
        else if (v == 5) st.blink = true;
        else if (v == 7) st.reverse = true;
        else if (v == 22) st.bold = false;
        else if (v == 24) st.underline = false;
        else if (v == 25) st.blink = false;
        else if (v == 27) st.reverse = false;
        else if (v >= 30 && v <= 37) st.fg = v - 30;
        else if (v == 39) st.fg = -1;
        else if (v >= 40 && v <= 47) st.bg = v - 40;
        else if (v == 49) st.bg = -1;
        else if (v >= 90 && v <= 97) st.fg = v - 90 + 8;
        else if (v >= 100 && v <= 107) st.bg = v - 100 + 8;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? st.fg : st.bg) = p[i + 2];
            // Steps over the 5 and the colour number, which would otherwise be read as attributes,
            // the 5 as blink.
            i += 2;
        }
    }
}

// The fields of /proc/PID/stat after the program name: state first; empty when there is no such
// process.
std::vector<std::string> stat_fields(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or a closing one, so
    // counting starts after the last.
    const auto name_end = text.rfind(')');
    if (name_end == std::string::npos) return {};
    std::istringstream rest(text.substr(name_end + 1));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

}  // namespace

long long bytes_read(int pid) {
    // The file holds pairs of a key and a number, and rchar counts the bytes the process has got
    // from read calls, those on a terminal included. The result is -1 when the process is gone or
    // its file cannot be read.
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    for (std::string key; in >> key;) {
        long long value = -1;
        if (!(in >> value)) break;
        if (key == "rchar:") return value;
    }
    return -1;
}

// since is an earlier bytes_read() of the same process, and has to be taken before the input is
// sent, or bytes already read are missed. With since 1000 and count 3 the wait ends once the total
// is at least 1003 and the process sleeps again.
bool wait_for_read(int pid, long long since, long long count, int timeout_ms) {
    const bool ok = wait_until(
        [&] {
            if (bytes_read(pid) < since + count) return false;
            // The state is read after the count. The other way round, a process still asleep
            // before the input could wake, read it and pass while busy with it.
            const auto fields = stat_fields(pid);
            return !fields.empty() && fields[0] == "S";
        },
        timeout_ms);
    if (!ok)
        std::cerr << "timed out waiting for process " << pid << " to read " << count << " bytes (read "
                  << bytes_read(pid) - since << ")\n";
    return ok;
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Asked before the clock is looked at, so the condition is tried at least once even with a
        // timeout of 0, and once more after the last sleep.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The first byte of a UTF-8 character tells its length: 0xe2 means 3 bytes. A stray
        // continuation byte counts as a character of its own, and substr shortens one cut off at
        // the end.
        const std::size_t n = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        chars.push_back(s.substr(i, n));
        i += n;
    }
    return chars;
}

// Counts one column for each character. Columns outside the row read as spaces, which makes up for
// the trimmed row ends: cells("ab", 1, 3) gives "b" and two spaces.
std::string cells(const std::string& row, int c, int n) {
    const auto chars = characters(row);
    std::string text;
    for (int i = c; i < c + n; ++i)
        text += i >= 0 && i < static_cast<int>(chars.size()) ? chars[static_cast<std::size_t>(i)] : std::string(" ");
    return text;
}

std::string numbered_rows(const std::vector<std::string>& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        char number[24];
        std::snprintf(number, sizeof number, "%2zu|", r);
        text += number + rows[r] + "\n";
    }
    return text;
}

// Between single quotes the shell takes everything literally except the quote itself. Each one
// therefore closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// PC colours have blue in bit 0 and red in bit 2, ANSI colours the other way round, so these two
// bits swap while green and brightness stay. Blue 1 gives 4, and bright red 12 gives 9.
int ansi_colour(int pc) { return (pc & 8) | (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

bool tmux_available() {
    int status = -1;
    run({"tmux", "-V"}, &status);
    return status == 0;
}

TmuxSession::TmuxSession(const std::string& command, const RunOptions& options) {
    char tmpl[] = "/tmp/qp-harness-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    work_dir_ = tmpl;
    // The server's socket lives in the session's directory and goes with it: tmux leaves its
    // socket file behind when the server is killed.
    socket_ = work_dir_ + "/tmux.socket";
    status_file_ = work_dir_ + "/status";
    const std::string config = work_dir_ + "/tmux.conf";
    {
        // The block closes the stream, so the file is complete before tmux reads it.
        std::ofstream conf(config);
        // Without the status line the program gets every row asked for, and escape-time 0 passes a
        // lone Escape on at once instead of waiting for the rest of a key sequence.
        conf << "set -g status off\n"
                "set -g remain-on-exit on\n"
                "set -g default-terminal xterm-256color\n"
                "set -g escape-time 0\n"
                "set -g history-limit 0\n";
        if (!options.alternate_screen) conf << "set -g alternate-screen off\n";
    }
    // The program never sees the real home directory: HOME and the XDG directories are the
    // session's own (entries of options.environment come later and win).
    const std::string home = work_dir_ + "/home";
    std::filesystem::create_directories(home);
    std::string line;
    // If the cd fails the program is not run, and the status recorded below is that of cd.
    if (!options.directory.empty()) line += "cd " + shell_quote(options.directory) + " && ";
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_DATA_HOME", home + "/.local/share"}})
        line += name + "=" + shell_quote(value) + " ";
    for (const auto& [name, value] : options.environment) line += name + "=" + shell_quote(value) + " ";
    // The inner sh makes the assignments hold for the whole command, even one of several parts.
    // The status is written under another name and then renamed, so the status file does not
    // appear before its content is there.
    line += "sh -c " + shell_quote(command) + "; echo $? > " + shell_quote(status_file_ + ".tmp") +
            " && mv " + shell_quote(status_file_ + ".tmp") + " " + shell_quote(status_file_) +
            // The pane stays alive after the program: tmux can drop the first lines of a pane whose
            // process ends before it has read them.
            "; exec sleep 100000";
    int status = -1;
    // This command starts the server, which reads the configuration file only then. A detached
    // session has no terminal to take its size from, so columns and rows are given.
    tmux({"-f", config, "new-session", "-d", "-x", std::to_string(options.columns), "-y",
          std::to_string(options.rows), "-e", "TERM=xterm-256color", "-e", "LANG=C.UTF-8", "sh", "-c", line},
         &status);
    started_ = status == 0;
}

TmuxSession::~TmuxSession() {
    // The server has to go before the directory does, since the client reaches it through the
    // socket in there.
    if (started_) tmux({"kill-server"});
    if (!work_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(work_dir_, ec);
    }
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) const {
    // -S selects this session's server, apart from one the user may be running, and -u has the
    // client write UTF-8 whatever the locale says.
    std::vector<std::string> argv = {"env", "LANG=C.UTF-8", "TERM=xterm-256color", "tmux", "-u", "-S", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, status);
}

// tmux takes each word as a key name where it knows one, such as Enter or F1, and otherwise types
// its characters.
void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

// With -l nothing is looked up as a key name: "Enter" is typed as five letters.
void TmuxSession::send_text(const std::string& text) { tmux({"send-keys", "-l", text}); }

void TmuxSession::send_bytes(const std::string& bytes) {
    // With -H each argument is one character code in hexadecimal, so an escape byte goes as 1b.
    std::vector<std::string> args = {"send-keys", "-H"};
    char hex[4];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        args.emplace_back(hex);
    }
    tmux(args);
}

std::vector<std::string> TmuxSession::screen() const {
    auto lines = split_lines(tmux({"capture-pane", "-p"}));
    for (auto& l : lines) l = rtrim(l);
    return lines;
}

std::string Pane::row(int r) const {
    return r >= 0 && r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : std::string();
}

std::string Pane::text_at(int r, int c, int n) const { return cells(row(r), c, n); }

bool Pane::shows(const std::string& text) const {
    for (const auto& l : rows) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string Pane::dump() const {
    return std::string("alternate screen ") + (alternate ? "on" : "off") + ", cursor " +
           (cursor_visible ? "visible" : "hidden") + ":\n" + numbered_rows(rows);
}

Pane TmuxSession::pane() const {
    // One client runs both commands, so the flags and the picture are taken together rather than
    // by two calls with a redraw between them.
    auto lines = split_lines(tmux({"display-message", "-p", "#{alternate_on} #{cursor_flag}", ";", "capture-pane", "-p"}));
    Pane p;
    // Too short a first line means that tmux gave no flags; the pane then goes back without valid
    // being set.
    if (lines.empty() || lines[0].size() < 3) return p;
    p.valid = true;
    // The first line is two flags with a space between: "1 0" means alternate screen on, cursor
    // hidden.
    p.alternate = lines[0][0] == '1';
    p.cursor_visible = lines[0][2] == '1';
    for (std::size_t i = 1; i < lines.size(); ++i) p.rows.push_back(rtrim(lines[i]));
    return p;
}

std::string TmuxSession::row(int r) const { return Pane{.rows = screen()}.row(r); }

std::string TmuxSession::text_at(int r, int c, int n) const { return cells(row(r), c, n); }

// -e writes the attributes as escape sequences, and -N keeps the spaces at the row ends, whose
// colours cell_style() would otherwise miss.
std::string TmuxSession::screen_with_colours() const { return tmux({"capture-pane", "-p", "-e", "-N"}); }

CellStyle TmuxSession::cell_style(int r, int c) const {
    const auto lines = split_lines(screen_with_colours());
    if (r < 0 || r >= static_cast<int>(lines.size())) return {};
    // tmux carries the attributes from one line to the next: replay the lines above first.
    CellStyle st;
    for (int above = 0; above < r; ++above) {
        const std::string& line = lines[static_cast<std::size_t>(above)];
        for (std::size_t i = line.find("\x1b["); i != std::string::npos; i = line.find("\x1b[", i + 1)) {
            std::size_t j = i + 2;
            while (j < line.size() && !(line[j] >= 0x40 && line[j] <= 0x7e)) ++j;
            // The parameters lie between the two bytes that open the sequence and its final byte.
            // For \E[1;31m at i = 0 the final byte is at j = 6, and the four characters from 2 on
            // are "1;31". Sequences with another final byte leave the style alone.
            if (j < line.size() && line[j] == 'm') apply_sgr(line.substr(i + 2, j - i - 2), st);
        }
    }
    const std::string& line = lines[static_cast<std::size_t>(r)];
    int column = 0;
    for (std::size_t i = 0; i < line.size();) {
        // A sequence takes up no column; it changes the style of the cells after it.
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() && !(line[j] >= 0x40 && line[j] <= 0x7e)) ++j;
            if (j < line.size() && line[j] == 'm') apply_sgr(line.substr(i + 2, j - i - 2), st);
            i = j + 1;
            continue;
        }
        // Looked at only when a character comes next, so all the sequences ahead of cell c have
        // been applied.
        if (column == c) return st;
        const auto b = static_cast<unsigned char>(line[i]);
        i += b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        ++column;
    }
    // The row ended early. The cell right after its last character still gets the style in force
    // there, those further on the default.
    return column == c ? st : CellStyle{};
}

std::string TmuxSession::dump() const {
    const CursorPosition at = cursor();
    std::string text = "screen of tmux -S " + socket_ + " (cursor at row " + std::to_string(at.row) +
                       ", column " + std::to_string(at.column) + "):\n";
    return text + numbered_rows(screen());
}

CursorPosition TmuxSession::cursor() const {
    CursorPosition at;
    std::istringstream in(tmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"}));
    int column = -1, row = -1;
    // tmux prints the column first, while CursorPosition takes the row first. Without two numbers
    // the position keeps its defaults.
    if (in >> column >> row) at = {row, column};
    return at;
}

bool TmuxSession::alternate_screen() const {
    return tmux({"display-message", "-p", "#{alternate_on}"}).rfind("1", 0) == 0;
}

void TmuxSession::report_timeout(const std::string& what) const {
    std::cerr << "timed out waiting for " << what << "\n" << dump();
}

bool TmuxSession::shows(const std::string& text) const { return Pane{.rows = screen()}.shows(text); }

bool TmuxSession::wait_for_text(const std::string& text, int timeout_ms) const {
    const bool ok = wait_until([&] { return shows(text); }, timeout_ms);
    if (!ok) report_timeout("\"" + text + "\"");
    return ok;
}

bool TmuxSession::wait_for_text_at(int r, const std::string& text, int timeout_ms) const {
    const bool ok = wait_until([&] { return row(r).find(text) != std::string::npos; }, timeout_ms);
    if (!ok) report_timeout("\"" + text + "\" in row " + std::to_string(r));
    return ok;
}

bool TmuxSession::wait_for_text_at(int r, int c, const std::string& text, int timeout_ms) const {
    // Counts characters, not bytes, because text_at() counts cells: an accented letter of two
    // bytes fills one.
    const int n = static_cast<int>(characters(text).size());
    const bool ok = wait_until([&] { return text_at(r, c, n) == text; }, timeout_ms);
    if (!ok) report_timeout("\"" + text + "\" at row " + std::to_string(r) + " column " + std::to_string(c));
    return ok;
}

bool TmuxSession::wait_for_text_gone(const std::string& text, int timeout_ms) const {
    // Holds at once when the text has not appeared yet, so a test that wants to see it go has to
    // wait for it to come first.
    const bool ok = wait_until([&] { return !shows(text); }, timeout_ms);
    if (!ok) report_timeout("\"" + text + "\" to go");
    return ok;
}

// Finds the program as a process that has the pane's terminal as its controlling terminal and
// whose executable has the given file name. The pane's shells share that terminal, so the name is
// needed too. Gives 0 when there is no such process.
int TmuxSession::program_pid(const std::string& name) const {
    std::string tty = tmux({"display-message", "-p", "#{pane_tty}"});
    while (!tty.empty() && (tty.back() == '\n' || tty.back() == ' ')) tty.pop_back();
    struct stat st {};
    if (tty.empty() || ::stat(tty.c_str(), &st) != 0) return 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto fields = stat_fields(std::stoi(id));
        // After the state come the parent, process group and session, which puts tty_nr at index
        // 4. A process that ended since the directory was listed has no fields.
        if (fields.size() < 5) continue;
        // tty_nr: the controlling terminal, a device number as the kernel encodes it.
        const unsigned long long nr = std::stoull(fields[4]);
        // The major number is in bits 8 to 19, the minor in bits 0 to 7 and 20 to 31. For example
        // 34819 is 0x8803, major 136 and minor 3, which is /dev/pts/3.
        const unsigned int major_nr = static_cast<unsigned int>((nr >> 8) & 0xfff);
        const unsigned int minor_nr = static_cast<unsigned int>((nr & 0xff) | ((nr >> 12) & 0xfff00));
        if (major_nr != major(st.st_rdev) || minor_nr != minor(st.st_rdev)) continue;
        std::error_code link_ec;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", link_ec);
        // The link names the file being executed, so a script goes by the name of its interpreter.
        // Processes whose link cannot be read are passed over.
        if (!link_ec && exe.filename() == name) return std::stoi(id);
    }
    return 0;
}

bool TmuxSession::exited() const { return std::filesystem::exists(status_file_); }

std::optional<int> TmuxSession::wait_for_exit(int timeout_ms) const {
    if (!wait_until([&] { return exited(); }, timeout_ms)) {
        report_timeout("the program to end");
        return std::nullopt;
    }
    std::ifstream in(status_file_);
    // Stays -1 when the file cannot be opened, whereas nullopt means that the time ran out. The
    // shell reports a program ended by a signal as 128 plus its number, so SIGKILL gives 137.
    int status = -1;
    in >> status;
    return status;
}

void TmuxSession::resize(int columns, int rows) {
    // The program may redraw only after this call has returned, so the new picture is best awaited
    // with one of the wait functions.
    tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace harness
