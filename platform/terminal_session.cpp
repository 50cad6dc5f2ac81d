// The terminal session: /dev/tty in raw mode, the video memory shared by every program of one
// session, signals, suspend and resume, window size, and the hand-over around child programs.
//
// The first program of a session creates the console area in a memfd and publishes the descriptor
// in QUILLPAD_VIDEO_FD; children inherit the descriptor, map the same area and render only what
// differs from the image their parent left, so the screen never drops back to the shell between
// two programs. While the session is in line mode (console_state.h) teletype output is written as
// text in the terminal's normal screen; the first full-screen use, by any program of the session,
// enters the alternate screen, and the first program leaves it at its end.
#include "platform/detail/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __linux__
#include <linux/tiocl.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#endif

#include "platform/detail/console_state.h"
#include "platform/detail/hooks.h"
#include "platform/key_decoder.h"
#include "platform/terminal_render.h"

namespace platform::detail {
namespace {

constexpr const char* video_fd_variable = "QUILLPAD_VIDEO_FD";

// Sent when the session starts to use the screen as a screen, and when it gives the terminal back.
constexpr char enter_sequence[] = "\x1b[?1049h";
constexpr char leave_sequence[] = "\x18\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1049l";
// Given back by a later program of the session: the parent keeps the alternate screen.
constexpr char child_leave_sequence[] = "\x18";

struct Session {
    bool attached = false;      // this process set up the terminal session
    bool owner = false;         // it created the session: it leaves the alternate screen at its end
    bool job_control = false;   // Ctrl-Z suspends
    int tty = -1;
    termios saved{};            // the terminal as this program found it
    termios raw{};
    ConsoleShared* shared = nullptr;
    std::size_t shared_size = 0;
    KeyDecoder decoder;
    std::chrono::steady_clock::time_point partial_since{};
    int esc_delay_ms = 25;
    int rows = 0, columns = 0;
    bool too_small = false;
    uint32_t attach_count_at_release = 0;
    pid_t parent = 0;           // the program that started this one (when it joined its session)
    unsigned pending_breaks = 0;
    struct sigaction old_actions[NSIG]{};
};

Session session;
int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t active = 0;     // this process drives the terminal now
volatile sig_atomic_t suspended = 0;  // stopped (or stopping) with the terminal given back
volatile sig_atomic_t repaint = 0;    // the terminal's contents are unknown: repaint all

const int fatal_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;  // the terminal is gone
        }
    }
}

void write_text(const char* text) { write_all(session.tty, text, std::strlen(text)); }

void notify(char what) {
    if (signal_pipe[1] >= 0) {
        const int saved_errno = errno;
        [[maybe_unused]] ssize_t n = ::write(signal_pipe[1], &what, 1);
        errno = saved_errno;
    }
}

bool in_alternate_screen() { return session.shared && session.shared->alternate_screen; }

// Gives the terminal back to the shell as this program found it (async-signal-safe). The normal
// screen comes back at the end of the session (and for a stop); in line mode it never went.
// SIGTTOU is held meanwhile: a program whose job the shell has already put in the background
// (its parent stopped first) still restores the modes instead of stopping half-way.
void give_back(bool end_of_session) {
    sigset_t hold, old;
    sigemptyset(&hold);
    sigaddset(&hold, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &hold, &old);
    write_text(end_of_session && in_alternate_screen() ? leave_sequence : child_leave_sequence);
    ::tcsetattr(session.tty, TCSADRAIN, &session.saved);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Takes the terminal again after a stop (async-signal-safe).
void take_again() {
    ::tcsetattr(session.tty, TCSADRAIN, &session.raw);
    if (in_alternate_screen()) {
        write_text(enter_sequence);
        repaint = 1;
    }
    notify('C');
}

void on_resize(int) { notify('W'); }

void on_interrupt(int) {
    if (active) notify('I');  // Ctrl-Break; while a child runs, the child gets it
}

void on_continue(int) {
    if (!active) return;
    if (suspended) {
        suspended = 0;
        take_again();
    } else {
        // Stopped from outside (SIGSTOP): the shell may have reset the terminal.
        ::tcsetattr(session.tty, TCSADRAIN, &session.raw);
        repaint = 1;
        notify('C');
    }
}

void on_stop(int) {
    const int saved_errno = errno;
    if (active && !suspended) {  // Ctrl-Z typed here has given the terminal back already
        suspended = 1;
        give_back(true);
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    // A SIGCONT that came while the terminal was being given back has taken it again: the shell
    // wants the program running.
    if (!active || suspended) ::raise(SIGTSTP);
    // Continued (SIGCONT has taken the terminal again), or the stop was refused (an orphaned
    // process group): take it again here.
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &again, nullptr);
    if (active && suspended) {
        suspended = 0;
        take_again();
    }
    errno = saved_errno;
}

// True when this program's end ends the session: it started it, or the program that did is gone.
bool ends_session() { return session.owner || ::getppid() != session.parent; }

// Restores the terminal, then lets the signal do what it did before (the default action, or a
// handler installed earlier such as a sanitizer's). A fault of the program itself is left to
// happen again on return, so that handler sees the real fault. An end told while a child runs is
// passed on to the child and waited for; the terminal the child had is then given back here.
void on_fatal(int sig, siginfo_t* info, void*) {
    const bool child_ended = (sig == SIGTERM || sig == SIGHUP) && detail::end_running_child(sig);
    if (active || (child_ended && session.attached)) give_back(ends_session());
    active = 0;
    ::sigaction(sig, &session.old_actions[sig], nullptr);
    const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info &&
                       info->si_code > 0;
    if (fault) return;
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, &session.old_actions[sig]);
}

void install_handlers() {
    install(SIGWINCH, on_resize);
    install(SIGINT, on_interrupt);
    install(SIGCONT, on_continue);
    install(SIGTSTP, on_stop);
    for (int sig : fatal_signals) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;  // stays ignored
        struct sigaction action {};
        action.sa_sigaction = on_fatal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        ::sigaction(sig, &action, &session.old_actions[sig]);
    }
}

void remove_handlers() {
    for (int sig : {SIGWINCH, SIGINT, SIGCONT, SIGTSTP}) ::sigaction(sig, &session.old_actions[sig], nullptr);
    for (int sig : fatal_signals) {
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == on_fatal) {
            ::sigaction(sig, &session.old_actions[sig], nullptr);
        }
    }
}

void read_size() {
    winsize ws{};
    if (::ioctl(session.tty, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        session.rows = ws.ws_row;
        session.columns = ws.ws_col;
    } else {
        session.rows = video_rows;  // unknown: assume the screen fits
        session.columns = video_columns;
    }
}

bool fits() { return session.rows >= video_rows && session.columns >= video_columns; }

void show_too_small() {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\x1b[0m\x1b[?25l\x1b[H\x1b[2JThis terminal is %dx%d. The program needs at least "
                  "%dx%d (columns x rows): please enlarge the window.",
                  session.columns, session.rows, video_columns, video_rows);
    write_text(text);
    terminal_image_invalidate(session.shared->image);
}

// Reads the self-pipe: window size changes, Ctrl-Break, resume.
void drain_signals() {
    char buf[64];
    for (;;) {
        const ssize_t n = ::read(signal_pipe[0], buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == 'W') {
                read_size();
                repaint = 1;  // terminals reflow or clear on resize: draw it all again
            } else if (buf[i] == 'I') {
                ++session.pending_breaks;
            }
        }
    }
}

// Waits until the terminal is big enough, showing a message meanwhile.
void wait_until_big_enough() {
    read_size();
    while (!fits() && active) {
        if (!session.too_small) show_too_small();
        session.too_small = true;
        pollfd p{signal_pipe[0], POLLIN, 0};
        ::poll(&p, 1, 1000);
        drain_signals();
        read_size();  // also covers a lost SIGWINCH
    }
    if (session.too_small) {
        session.too_small = false;
        repaint = 1;
    }
}

// Line mode: the teletype text as it came.
void write_line_output() {
    std::string& text = console_line_output();
    if (!text.empty()) write_all(session.tty, text.data(), text.size());
    text.clear();
}

void render(bool may_wait) {
    if (!active) return;
    drain_signals();
    ConsoleShared& c = *session.shared;
    if (!console_check_full_screen()) {
        repaint = 0;  // the normal screen is the terminal's own
        write_line_output();
        return;
    }
    console_line_output().clear();  // it is in video memory, painted below
    if (!c.alternate_screen) {
        write_text(enter_sequence);
        c.alternate_screen = 1;
        repaint = 1;
    }
    if (may_wait && !fits()) wait_until_big_enough();
    if (!fits()) return;
    if (repaint) {
        repaint = 0;
        terminal_image_invalidate(c.image);
    }
    RenderInput in;
    in.cells = c.video;
    in.mode = c.mode;
    in.cursor_row = c.cursor_row;
    in.cursor_column = c.cursor_column;
    in.cursor_shape = c.cursor_shape;
    in.terminal_columns = session.columns;
    std::string out;
    terminal_render(in, c.image, out);
    if (out.empty()) return;
    // Marked unknown while the bytes are on their way: a program killed in the middle of the
    // write leaves the next one a full repaint.
    c.image.valid = 0;
    write_all(session.tty, out.data(), out.size());
    c.image.valid = 1;
}

uint8_t linux_console_shift_state() {
#ifdef __linux__
    char arg = TIOCL_GETSHIFTSTATE;
    if (::ioctl(session.tty, TIOCLINUX, &arg) == 0) {
        uint8_t state = 0;
        if (arg & 0x01) state |= 0x02;  // Shift
        if (arg & 0x04) state |= 0x04;  // Ctrl
        if (arg & 0x08) state |= 0x08;  // Alt
        return state;
    }
#endif
    return 0;
}

int esc_delay_from_environment() {
    const char* value = std::getenv("ESCDELAY");
    if (!value || !*value) return 25;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0) return 25;
    return static_cast<int>(ms > 2000 ? 2000 : ms);
}

// Maps the console area of the parent program, if there is one on this terminal.
ConsoleShared* join_parent(dev_t tty_device, std::size_t size) {
    const char* value = std::getenv(video_fd_variable);
    if (!value || !*value) return nullptr;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd < 0 || fd > 65535) return nullptr;
    struct stat st {};
    if (::fstat(static_cast<int>(fd), &st) != 0 || static_cast<std::size_t>(st.st_size) != size) return nullptr;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
    if (p == MAP_FAILED) return nullptr;
    auto* shared = static_cast<ConsoleShared*>(p);
    if (shared->magic != console_magic || shared->size != sizeof(ConsoleShared) ||
        shared->tty_device != static_cast<uint64_t>(tty_device)) {
        ::munmap(p, size);
        return nullptr;
    }
    return shared;
}

// Creates the console area of a new session and publishes it to child programs.
ConsoleShared* create_shared(dev_t tty_device, std::size_t size) {
    ConsoleShared* shared = nullptr;
    const int fd = ::memfd_create("quillpad-video", 0);  // inherited by children
    if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            shared = static_cast<ConsoleShared*>(p);
            ::setenv(video_fd_variable, std::to_string(fd).c_str(), 1);
        }
    }
    if (!shared) {
        if (fd >= 0) ::close(fd);
        ::unsetenv(video_fd_variable);
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        shared = static_cast<ConsoleShared*>(p);
    }
    std::memset(shared, 0, size);
    console_defaults(*shared);
    shared->tty_device = static_cast<uint64_t>(tty_device);
    return shared;
}

void pull_keys(std::deque<Key>& keys, bool& suspend_requested) {
    Key key;
    while (session.decoder.next(key)) {
        if (key == Key{26, 44} && session.job_control) {
            suspend_requested = true;  // Ctrl-Z: stop the job as a shell user expects
            continue;
        }
        keys.push_back(key);
    }
}

bool read_tty_bytes() {
    char buf[512];
    bool any = false;
    for (;;) {
        pollfd p{session.tty, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) break;
        const ssize_t n = ::read(session.tty, buf, sizeof buf);
        if (n <= 0) break;
        session.decoder.feed(std::string(buf, static_cast<std::size_t>(n)));
        // The wait for the rest of a sequence counts from the last byte that came.
        session.partial_since = std::chrono::steady_clock::now();
        any = true;
        if (n < static_cast<ssize_t>(sizeof buf)) break;
    }
    return any;
}

// Ctrl-Z: the terminal is given back before the job stops. A parent program waiting for this one
// stops at the same moment, and the shell takes the terminal as soon as it sees the parent stop.
void suspend_job() {
    render(false);
    suspended = 1;
    give_back(true);
    ::kill(0, SIGTSTP);
}

}  // namespace

bool terminal_attached() { return session.attached; }

bool terminal_attach() {
    if (session.attached) return true;
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    termios saved{};
    struct stat st {};
    if (::tcgetattr(tty, &saved) != 0 || ::fstat(tty, &st) != 0) {
        ::close(tty);
        return false;
    }
    session.tty = tty;
    session.saved = saved;
    session.raw = saved;
    session.raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
    session.raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    session.raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    session.raw.c_cflag = (session.raw.c_cflag & static_cast<tcflag_t>(~(CSIZE | PARENB))) | CS8;
    session.raw.c_cc[VMIN] = 1;
    session.raw.c_cc[VTIME] = 0;

    const std::size_t size = (sizeof(ConsoleShared) + 4095) & ~std::size_t{4095};
    session.shared_size = size;
    session.shared = join_parent(st.st_rdev, size);
    session.owner = session.shared == nullptr;
    session.parent = ::getppid();
    if (session.owner) session.shared = create_shared(st.st_rdev, size);
    if (!session.shared) {
        ::close(tty);
        session.tty = -1;
        return false;
    }
    if (!session.owner) ++session.shared->attach_count;
    console_use(session.shared);

    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signal_pipe[0] = signal_pipe[1] = -1;
    }
    session.esc_delay_ms = esc_delay_from_environment();
    // Ctrl-Z suspends only where a shell with job control can resume the program: its process
    // group is a job of its own and stops were not turned off.
    struct sigaction tstp {};
    ::sigaction(SIGTSTP, nullptr, &tstp);
    session.job_control = tstp.sa_handler != SIG_IGN && ::getpgrp() != ::getsid(0);

    ::tcsetattr(tty, TCSADRAIN, &session.raw);
    read_size();
    session.attached = true;
    active = 1;
    install_handlers();
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's report ends the program without signals or exit handlers. GCC links
    // UndefinedBehaviorSanitizer as a runtime of its own, with its own death callback.
    auto on_death = [] {
        if (active) give_back(session.owner);
        active = 0;
    };
    __sanitizer_set_death_callback(on_death);
    if (void* ubsan = ::dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
        using SetDeathCallback = void (*)(void (*)());
        if (void* set = ::dlsym(ubsan, "__sanitizer_set_death_callback")) {
            reinterpret_cast<SetDeathCallback>(set)(on_death);
        }
        ::dlclose(ubsan);
    }
#endif
    static bool at_exit_registered = false;
    if (!at_exit_registered) {
        at_exit_registered = true;
        std::atexit([] { terminal_restore_for_exit(); });
    }
    return true;
}

void terminal_pump(int timeout_ms, std::deque<Key>& keys) {
    if (!session.attached) return;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        drain_signals();
        if (repaint) render(true);
        for (; session.pending_breaks > 0; --session.pending_breaks) keys.push_back(Key{0, 0});
        bool suspend_requested = false;
        read_tty_bytes();
        pull_keys(keys, suspend_requested);
        if (session.decoder.incomplete()) {
            const auto waited = std::chrono::steady_clock::now() - session.partial_since;
            if (waited >= std::chrono::milliseconds(session.esc_delay_ms)) {
                session.decoder.timeout();
                pull_keys(keys, suspend_requested);
            }
        }
        if (suspend_requested) {
            suspend_job();
            continue;
        }
        if (!keys.empty()) return;
        int wait = -1;
        if (timeout_ms >= 0) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
            if (elapsed >= timeout_ms) return;
            wait = timeout_ms - static_cast<int>(elapsed);
        }
        if (session.decoder.incomplete()) {
            const auto left = session.esc_delay_ms - std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - session.partial_since).count();
            const int partial_wait = left < 0 ? 0 : static_cast<int>(left);
            if (wait < 0 || partial_wait < wait) wait = partial_wait;
        }
        pollfd p[2] = {{session.tty, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
        const int n = ::poll(p, signal_pipe[0] >= 0 ? 2 : 1, wait);
        const bool broken = n < 0 && errno != EINTR;
        if (broken || (n > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[0].revents & POLLIN))) {
            // The terminal hung up: nobody can type any more.
            keys.push_back(Key{27, 1});
            return;
        }
    }
}

void terminal_discard_input() {
    if (!session.attached) return;
    read_tty_bytes();
    session.decoder.clear();
}

uint8_t terminal_shift_state() {
    if (!session.attached) return 0;
    return linux_console_shift_state();  // NumLock off; Shift, Ctrl and Alt where they can be read
}

void terminal_flush() {
    if (session.attached) render(true);
}

void terminal_bell() {
    if (!session.attached || !active) return;
    render(true);
    write_text("\a");
}

void terminal_release_for_child() {
    if (!session.attached || !active) return;
    render(true);
    session.decoder.clear();
    session.attach_count_at_release = session.shared->attach_count;
    // A child that is not one of ours writes in the terminal's own colours.
    if (session.shared->image.style != -1) {
        write_text("\x1b[0m");
        session.shared->image.style = -1;
    }
    active = 0;
    ::tcsetattr(session.tty, TCSADRAIN, &session.saved);
}

void terminal_reclaim_after_child() {
    if (!session.attached || active) return;
    ::tcsetattr(session.tty, TCSADRAIN, &session.raw);
    active = 1;
    drain_signals();
    session.pending_breaks = 0;  // a Ctrl-Break during the child was the child's
    read_size();
    // A child that did not join the session (a shell script, a program that failed to start)
    // may have written anything: draw the whole screen again.
    if (session.shared->attach_count == session.attach_count_at_release) repaint = 1;
    if (suspended) {
        suspended = 0;
        if (in_alternate_screen()) {
            write_text(enter_sequence);
            repaint = 1;
        }
    }
}

void terminal_restore_for_exit() {
    if (!session.attached) return;
    if (active) {
        render(false);
        give_back(session.owner);
    }
    active = 0;
    remove_handlers();
    session.attached = false;
    session.decoder.clear();
}

void console_end_program() { terminal_restore_for_exit(); }

}  // namespace platform::detail
