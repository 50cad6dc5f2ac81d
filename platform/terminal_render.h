// The terminal renderer: turns video memory into the bytes that bring a terminal from what it
// shows now to what the program wrote, sending only the differences. Pure: cells in, bytes out,
// so tests and the benchmark use it without a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

namespace platform {

// What the terminal shows. Plain data, so it can live in memory shared by the programs of one
// terminal session. A cell is stored in its rendered form (see render_cell); the cursor fields are
// -1 when unknown.
struct TerminalImage {
    uint32_t cells[video_rows * video_columns];
    int32_t valid;           // 0: the terminal's contents are unknown; the next render repaints all
    int32_t style;           // the terminal's current colours (a rendered style), -1 unknown
    int32_t row, column;     // the terminal's cursor, -1 unknown
    int32_t cursor_visible;  // 1 shown, 0 hidden, -1 unknown
    int32_t cursor_block;    // 1 block, 0 underline, -1 unknown
};

// Marks everything unknown: the next render clears the terminal and repaints every cell.
void terminal_image_invalidate(TerminalImage& image);

// What the program wants shown.
struct RenderInput {
    const uint8_t* cells = nullptr;  // video_bytes bytes, character then attribute
    int mode = 3;                    // video mode: 2 and 7 are shown as on a monochrome display
    int cursor_row = 0, cursor_column = 0;
    uint16_t cursor_shape = 0x0607;
    int terminal_columns = video_columns;  // the terminal's width (erase-to-end-of-line is used
                                           // only when it is exactly the screen's)
};

// Appends to out the bytes that make the terminal show input, and updates image to match.
void terminal_render(const RenderInput& input, TerminalImage& image, std::string& out);

// The rendered style of an attribute in a video mode: bits 0-3 foreground, 4-6 background, bit 7
// blink, bit 8 underline (used by the monochrome mode).
uint16_t render_style(uint8_t attribute, int mode);

// The UTF-8 text of a code page 437 byte as drawn on screen: 0x00 a blank, 0x01-0x1F and 0x7F
// their PC pictures, 0xFF a no-break space.
const char* cp437_utf8(uint8_t byte);
// Its Unicode code point.
char32_t cp437_unicode(uint8_t byte);
// The code page 437 byte of a Unicode code point, or -1 when there is none.
int cp437_from_unicode(char32_t code);

}  // namespace platform
