// Raw modes and the terminal's two screens: what this program sets on /dev/tty, and how it gives
// the terminal back to the shell and takes it again.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/detail/terminal_state.h"

namespace platform::detail {
namespace {

// Given back by a later program of the session: the parent keeps the alternate screen. CAN ends a
// sequence a signal may have cut short.
constexpr char child_leave_sequence[] = "\x18";

}  // namespace

std::string make_leave_sequence(const TerminalDescription& t) {
    std::string s = child_leave_sequence + t.attributes_off;
    if (t.uses_alternate_charset() && !t.attributes_off_ends_charset) s += t.charset_off;
    s += t.cursor_normal;
    if (t.has_cursor_shapes()) s += t.cursor_shape_reset;
    // Without an alternate screen the program's screen is cleared for the shell.
    s += t.alternate_screen_off.empty() ? t.clear : t.alternate_screen_off;
    return s;
}

termios raw_mode(const termios& found) {
    termios raw = found;
    raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    raw.c_cflag = (raw.c_cflag & static_cast<tcflag_t>(~(CSIZE | PARENB))) | CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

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

bool in_alternate_screen() { return session.shared && session.shared->alternate_screen; }

void enter_alternate_screen() {
    write_text(session.terminal.alternate_screen_on.c_str());
    session.repaint = 1;
}

// The normal screen comes back at the end of the session (and for a stop); in line mode it never
// went. SIGTTOU is held meanwhile: a program whose job the shell has already put in the background
// (its parent stopped first) still restores the modes instead of stopping half-way.
void give_back(bool end_of_session) {
    sigset_t hold, old;
    sigemptyset(&hold);
    sigaddset(&hold, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &hold, &old);
    write_text(end_of_session && in_alternate_screen() ? session.leave_sequence.c_str() : child_leave_sequence);
    ::tcsetattr(session.tty, TCSADRAIN, &session.saved);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void end_line_mode_text() {
    if (session.shared && session.shared->line_open) {
        write_text("\r\n");
        session.shared->line_open = 0;
    }
}

void take_again() {
    ::tcsetattr(session.tty, TCSADRAIN, &session.raw);
    if (in_alternate_screen()) enter_alternate_screen();
    notify('C');
}

}  // namespace platform::detail
