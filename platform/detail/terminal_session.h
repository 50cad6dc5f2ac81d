// The real-terminal back-end of the console: the terminal session, its keyboard input and its
// output. Internal to the console side of this layer; while no terminal is attached every call
// here does nothing and the console stays in memory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/keyboard.h"

namespace platform::detail {

bool terminal_attached();
// A code page 437 character as plain text for the terminal (line mode): in the locale's character
// set, a close ASCII stand-in where it has none; UTF-8 while no terminal is attached.
const std::string& terminal_text(uint8_t character);
// Sets up the terminal session (or joins the parent program's); false when there is no terminal.
bool terminal_attach();

// Reads what the terminal sent, waiting up to timeout_ms (-1: until a key arrives), decodes it and
// appends the keys; also acts on the signals that arrived (window size, Ctrl-Break, resume).
void terminal_pump(int timeout_ms, std::deque<Key>& keys);
// Drops what the terminal sent and has not been decoded yet.
void terminal_discard_input();
uint8_t terminal_shift_state();
// Sends the screen's changes (and waits while the terminal is too small to show it).
void terminal_flush();
// The same, but a terminal too small to show the screen is left as it is (a command at work goes on).
void terminal_flush_without_waiting();
void terminal_bell();

}  // namespace platform::detail
