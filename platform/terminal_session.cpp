// The terminal session: setting it up on /dev/tty, painting the console area onto it, the hand-over
// around child programs and giving it back at the end.
//
// While the session is in line mode (console_state.h) teletype output is written as text in the
// terminal's normal screen; the first full-screen use, by any program of the session, enters the
// alternate screen, and the first program leaves it at its end.
#include "platform/detail/terminal_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#endif

#include "platform/detail/hooks.h"
#include "platform/detail/terminal_state.h"
#include "platform/end_deferral.h"
#include "platform/terminal_render.h"

namespace platform::detail {

TerminalSession session;

namespace {

// Line mode: the teletype text as it came. Whether it ends in the middle of a line is kept for the
// end of the session.
void write_line_output() {
    std::string& text = console_line_output();
    if (text.empty()) return;
    write_all(session.tty, text.data(), text.size());
    text.clear();
    session.shared->line_open = session.shared->cursor_column != 0;
}

}  // namespace

void render(bool may_wait) {
    if (!session.active || end_requested()) return;  // a program about to end draws nothing more
    drain_signals();
    ConsoleShared& c = *session.shared;
    if (!console_check_full_screen()) {
        session.repaint = 0;  // the normal screen is the terminal's own
        write_line_output();
        return;
    }
    console_line_output().clear();  // it is in video memory, painted below
    if (!c.alternate_screen) {
        enter_alternate_screen();
        c.alternate_screen = 1;
    }
    if (may_wait && !fits()) wait_until_big_enough();
    if (!fits()) return;
    if (session.repaint) {
        session.repaint = 0;
        terminal_image_invalidate(c.image);
        // A child may have changed the terminal's character sets too.
        if (session.terminal.uses_alternate_charset()) write_text(session.terminal.charset_enable.c_str());
    }
    RenderInput in;
    in.cells = c.video;
    in.mode = c.mode;
    in.monochrome = session.no_colour || c.monochrome;
    in.terminal = &session.terminal;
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



bool terminal_attached() { return session.attached; }

const std::string& terminal_text(uint8_t character) {
    static const TerminalDescription utf8 = TerminalDescription::plain_ansi("UTF-8");
    return (session.attached ? session.terminal : utf8).text(character);
}

namespace {

// The terminal's description from TERM and the locale; an unknown or missing TERM gives the plain
// ANSI set, which the session's first program says in one line on standard error.
void describe_terminal() {
    const char* type = std::getenv("TERM");
    session.terminal = TerminalDescription::load(type ? type : "", TerminalDescription::locale_codeset());
    // tmux repeats only ASCII characters, whatever the TERM inside it says.
    const char* tmux = std::getenv("TMUX");
    if (tmux && *tmux) session.terminal.repeats_any_character = false;
    const char* no_colour = std::getenv("NO_COLOR");
    session.no_colour = no_colour && *no_colour;
    session.leave_sequence = make_leave_sequence(session.terminal);
    if (session.terminal.described() || !session.owner) return;
    const std::string line = std::string(program_invocation_short_name) + ": " +
                             (type && *type ? "no terminal description for TERM=" + std::string(type)
                                            : std::string("TERM is not set")) +
                             "; using plain ANSI sequences\n";
    write_all(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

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
    session.raw = raw_mode(saved);

    session.shared = console_area_open(st.st_rdev, session.shared_size, session.owner);
    session.parent = ::getppid();
    if (!session.shared) {
        ::close(tty);
        session.tty = -1;
        return false;
    }
    if (!session.owner) ++session.shared->attach_count;
    console_use(session.shared);
    describe_terminal();

    open_signal_pipe();
    session.esc_delay_ms = esc_delay_from_environment();
    // Ctrl-Z suspends only where a shell with job control can resume the program: its process
    // group is a job of its own and stops were not turned off.
    struct sigaction tstp {};
    ::sigaction(SIGTSTP, nullptr, &tstp);
    session.job_control = tstp.sa_handler != SIG_IGN && ::getpgrp() != ::getsid(0);

    ::tcsetattr(tty, TCSADRAIN, &session.raw);
    read_size();
    session.attached = true;
    session.active = 1;
    install_handlers();
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's report ends the program without signals or exit handlers. GCC links
    // UndefinedBehaviorSanitizer as a runtime of its own, with its own death callback.
    auto on_death = [] {
        if (session.active) give_back(session.owner);
        session.active = 0;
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

void terminal_flush() {
    if (session.attached) render(true);
}

void terminal_flush_without_waiting() {
    if (session.attached) render(false);
}

void terminal_bell() {
    if (!session.attached || !session.active || end_requested()) return;
    render(true);
    write_text(session.terminal.bell.c_str());
}

void terminal_release_for_child() {
    if (!session.attached || !session.active) return;
    render(true);
    session.decoder.clear();
    session.attach_count_at_release = session.shared->attach_count;
    // A child that is not one of ours writes in the terminal's own colours and character set.
    if (session.shared->image.style != style_default) {
        write_text(session.terminal.attributes_off.c_str());
        if (session.terminal.uses_alternate_charset() && !session.terminal.attributes_off_ends_charset)
            write_text(session.terminal.charset_off.c_str());
        session.shared->image.style = style_default;
        session.shared->image.charset = session.terminal.uses_alternate_charset() ? 0 : -1;
    }
    session.active = 0;
    ::tcsetattr(session.tty, TCSADRAIN, &session.saved);
}

void terminal_reclaim_after_child() {
    if (!session.attached || session.active) return;
    ::tcsetattr(session.tty, TCSADRAIN, &session.raw);
    session.active = 1;
    drain_signals();
    session.pending_breaks = 0;  // a Ctrl-Break during the child was the child's
    read_size();
    // A child that did not join the session (a shell script, a program that failed to start)
    // may have written anything: draw the whole screen again.
    if (session.shared->attach_count == session.attach_count_at_release) session.repaint = 1;
    if (session.suspended) {
        session.suspended = 0;
        if (in_alternate_screen()) enter_alternate_screen();
    }
}

void terminal_restore_for_exit() {
    if (!session.attached) return;
    if (session.active) {
        render(false);
        give_back(session.owner);
        if (session.owner) end_line_mode_text();
    }
    session.active = 0;
    remove_handlers();
    session.attached = false;
    session.decoder.clear();
}

void console_end_program() { terminal_restore_for_exit(); }

}  // namespace platform::detail
