// The state of this program's terminal session, in one object, and the steps the session's files
// share: raw modes (terminal_modes.cpp), signals (terminal_signals.cpp), the window size
// (terminal_resize.cpp), the console area shared with the other programs (console_area.cpp), the
// input pump (terminal_input.cpp) and the session itself (terminal_session.cpp). Private to the
// console side of this layer.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/detail/console_state.h"
#include "platform/key_decoder.h"
#include "platform/terminal_description.h"

namespace platform::detail {

// How long the decoder waits for the rest of a sequence after an Esc, unless ESCDELAY says
// otherwise, and the longest wait ESCDELAY may ask for.
constexpr int esc_delay_default_ms = 25;
constexpr int esc_delay_longest_ms = 2000;

struct TerminalSession {
    bool attached = false;      // this process set up the terminal session
    bool owner = false;         // it created the session: it leaves the alternate screen at its end
    bool job_control = false;   // Ctrl-Z suspends
    int tty = -1;
    termios saved{};            // the terminal as this program found it
    termios raw{};
    ConsoleShared* shared = nullptr;
    std::size_t shared_size = 0;
    KeyDecoder decoder;
    TerminalDescription terminal;  // what may be sent to the terminal (TERM and the locale)
    bool no_colour = false;        // NO_COLOR is set: bold, underline and reverse only
    // Sent when the session gives the terminal back at its end (or for a stop); made at set-up,
    // since signal handlers send it.
    std::string leave_sequence;
    std::chrono::steady_clock::time_point partial_since{};
    int esc_delay_ms = esc_delay_default_ms;
    int rows = 0, columns = 0;
    bool too_small = false;
    uint32_t attach_count_at_release = 0;
    pid_t parent = 0;           // the program that started this one (when it joined its session)
    unsigned pending_breaks = 0;
    // Touched by the signal handlers.
    int signal_pipe[2] = {-1, -1};
    volatile sig_atomic_t active = 0;     // this process drives the terminal now
    volatile sig_atomic_t suspended = 0;  // stopped (or stopping) with the terminal given back
    volatile sig_atomic_t repaint = 0;    // the terminal's contents are unknown: repaint all
    struct sigaction old_actions[NSIG]{};
};

extern TerminalSession session;

// Raw modes and the terminal's screens (terminal_modes.cpp).
termios raw_mode(const termios& found);
void write_all(int fd, const char* data, std::size_t size);
void write_text(const char* text);
bool in_alternate_screen();
// Enters the alternate screen (where the terminal has one); everything must be painted again
// (the repaint enables the alternate character set first).
void enter_alternate_screen();
// What give_back sends at the end of the session: attributes off, the cursor shown in its normal
// shape, the alternate screen left (or, without one, the screen cleared).
std::string make_leave_sequence(const TerminalDescription& terminal);
// Gives the terminal back to the shell as this program found it; the normal screen comes back
// when the session ends (async-signal-safe).
void give_back(bool end_of_session);
// Takes the terminal again after a stop (async-signal-safe).
void take_again();
// At the end of the session, after the terminal was given back: ends the last line of the text
// written in line mode when it was left open (a question answered before the program drew), so
// the shell's prompt starts on a line of its own (async-signal-safe).
void end_line_mode_text();

// Signals (terminal_signals.cpp).
bool open_signal_pipe();
// Writes one byte to the self-pipe (async-signal-safe): 'W' resize, 'I' Ctrl-Break, 'C' resume.
void notify(char what);
void install_handlers();
void remove_handlers();
// Reads the self-pipe: window size changes, Ctrl-Break, resume.
void drain_signals();

// The window size (terminal_resize.cpp).
void read_size();
bool fits();
// Waits until the terminal is big enough, showing a message meanwhile; keys typed meanwhile are
// thrown away.
void wait_until_big_enough();
// The message shown meanwhile, in whole words on lines of at most `columns` characters (CR LF
// between lines).
std::string too_small_text(int columns, int rows);

// The console area shared by the programs of the session (console_area.cpp): the parent's, when
// there is one on this terminal, else a new one published to children. owner tells which.
ConsoleShared* console_area_open(dev_t tty_device, std::size_t& size, bool& owner);

// The input pump (terminal_input.cpp).
int esc_delay_from_environment();
// Reads what the terminal sent so far and forgets it, with any sequence begun.
void discard_typed_input();

// Sends the screen's changes (terminal_session.cpp); may_wait: wait while the terminal is too
// small.
void render(bool may_wait);

}  // namespace platform::detail
