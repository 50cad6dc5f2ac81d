// The state of the PC console shared by the programs of one terminal session: video memory, the
// BIOS video fields (mode, cursor), the image of what the terminal shows and whether the session
// uses the screen as a screen yet. Internal to the console side of this layer.
//
// Line mode: until a program of the session uses the screen as a screen (a direct cell write, a
// scroll, a mode set, a cursor placed anywhere but where teletype output left it, or video memory
// found at a flush to differ from what teletype output alone made of it), teletype output goes to
// the terminal as plain text, in its normal screen. The first full-screen use turns full_screen
// on for the rest of the session; the terminal side then enters the alternate screen and paints
// the whole video memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal_render.h"
#include "platform/video.h"

namespace platform::detail {

struct ConsoleShared {
    uint32_t magic;
    uint32_t size;
    uint8_t video[video_bytes];
    int32_t mode;
    int32_t cursor_row, cursor_column;
    uint16_t cursor_shape;
    uint16_t monochrome;     // 1: the display is monochrome (the suite's monitor setting)
    TerminalImage image;
    uint32_t attach_count;   // raised by each program that joins the session
    uint32_t line_open;      // 1 when the text written in line mode ended in the middle of a line
    uint64_t tty_device;     // the terminal the session runs on
    int32_t full_screen;       // 0 line mode, 1 the screen is used as a screen
    int32_t alternate_screen;  // 1 while the session's screen is (to be) in the alternate screen
    uint8_t teletype_video[video_bytes];  // video memory as teletype output alone left it
};

constexpr uint32_t console_magic = 0x51504333;  // "QPC3"

// The console in use: a private one until a terminal session maps the shared one.
ConsoleShared& console();
// Switches to another console area (the shared mapping); nullptr goes back to the private one.
void console_use(ConsoleShared* shared);
// Puts a console in its start state: mode 3, blanks in attribute 07h, cursor home, image unknown,
// line mode.
void console_defaults(ConsoleShared& shared);

// Ends line mode: the screen is used as a screen from now on.
void console_set_full_screen();
// Ends line mode when video memory was written other than by teletype output; true in full-screen
// mode.
bool console_check_full_screen();
// The text teletype output sent to the terminal in line mode and not yet written: code page 437
// as UTF-8, CR, LF and BS as they are, a CR LF where the teletype wraps at column 80.
std::string& console_line_output();

// The tones and clicks sounded so far (divisor, duration), and how many tones went to the bell,
// for tests.
std::vector<std::pair<unsigned, unsigned>>& sound_log();
long& bell_count();

}  // namespace platform::detail
