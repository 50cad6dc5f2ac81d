// The PC text screen: video memory of 80x25 cells, video modes, cursor, BIOS scrolling and
// teletype output.
//
// Video memory is one array of cells, row by row, character byte then attribute byte, as at
// segment B800h. Programs may write it directly or through the calls below; what they wrote
// reaches the terminal on its own before the program waits for a key, sleeps, starts a child or
// ends (video_flush forces it earlier).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

constexpr int video_rows = 25;
constexpr int video_columns = 80;
constexpr int video_bytes = video_rows * video_columns * 2;

// Cursor shapes: high byte first scan line, low byte last; bit 13 (0x2000) hides the cursor.
constexpr uint16_t cursor_hidden = 0x2000;

// The video memory (video_bytes bytes), shared by every program of one terminal session. Take the
// pointer after the ProgramSession is set up: the session maps the shared memory.
uint8_t* video_memory();

// BIOS video mode: 2 (80x25 black and white), 3 (80x25 colour) or 7 (monochrome). Setting a mode
// clears the screen to blanks in attribute 07h, homes the cursor and sets the mode's usual shape.
int video_mode();
void video_set_mode(int mode);

void video_set_cursor(int row, int column);
void video_get_cursor(int& row, int& column);
void video_set_cursor_shape(uint16_t shape);
uint16_t video_cursor_shape();

// The display is a monochrome monitor (the suite's monitor setting): every program of the terminal
// session shows every mode in bold, underline and reverse video only, in the terminal's own
// colours, until it is set off again. NO_COLOR in the environment and a terminal without colours
// do the same; mode 7 is always shown so.
void video_set_monochrome(bool on);
bool video_monochrome();

// One cell: the character in the low byte, the attribute in the high byte.
uint16_t video_read_cell(int row, int column);
void video_write_cell(int row, int column, uint8_t character, uint8_t attribute);

// BIOS scroll of a rectangle (function 06h up, 07h down): lines 0 blanks the whole rectangle; new
// rows are blanks in the attribute. Corners are clipped to the screen.
void video_scroll(int lines, uint8_t attribute, int top, int left, int bottom, int right, bool down);

// Teletype output at the cursor (BIOS function 0Eh / DOS console output): CR, LF (scrolling the
// screen at the bottom), BS and BEL are acted on, other bytes are written as characters keeping
// the attribute of the cell.
void console_write(const std::string& text);

// Sends what changed to the terminal now.
void video_flush();
// Sends what was written to the terminal now, waiting for nothing (a terminal too small stays as
// it is): for what a busy command draws that should not wait for its next catch-up 50 ms on.
void video_show_now();

}  // namespace platform
