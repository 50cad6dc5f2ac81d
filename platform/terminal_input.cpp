// The input pump: bytes from /dev/tty through the key decoder into the type-ahead buffer, with
// the wait for the rest of an escape sequence, Ctrl-Z, Ctrl-Break and a terminal that hung up.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#ifdef __linux__
#include <linux/tiocl.h>
#endif

#include "platform/detail/terminal_session.h"
#include "platform/end_deferral.h"
#include "platform/detail/terminal_state.h"

namespace platform::detail {

int esc_delay_from_environment() {
    const char* value = std::getenv("ESCDELAY");
    if (!value || !*value) return esc_delay_default_ms;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0) return esc_delay_default_ms;
    return static_cast<int>(ms > esc_delay_longest_ms ? esc_delay_longest_ms : ms);
}

namespace {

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
    session.suspended = 1;
    give_back(true);
    ::kill(0, SIGTSTP);
}

}  // namespace

void discard_typed_input() {
    read_tty_bytes();
    session.decoder.clear();
}



void terminal_pump(int timeout_ms, std::deque<Key>& keys) {
    if (!session.attached) return;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        drain_signals();
        if (end_requested()) {
            keys.push_back(Key{27, 1});  // an end held off: the wait ends as if Esc was pressed
            return;
        }
        if (session.repaint) render(true);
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
        pollfd p[2] = {{session.tty, POLLIN, 0}, {session.signal_pipe[0], POLLIN, 0}};
        const int n = ::poll(p, session.signal_pipe[0] >= 0 ? 2 : 1, wait);
        const bool broken = n < 0 && errno != EINTR;
        if (broken || (n > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[0].revents & POLLIN))) {
            // The terminal hung up: nobody can type any more.
            keys.push_back(Key{27, 1});
            return;
        }
    }
}

void terminal_discard_input() {
    if (session.attached) discard_typed_input();
}

uint8_t terminal_shift_state() {
    if (!session.attached) return 0;
    return linux_console_shift_state();  // NumLock off; Shift, Ctrl and Alt where they can be read
}

}  // namespace platform::detail
