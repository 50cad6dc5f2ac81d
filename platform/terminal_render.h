// The terminal renderer: turns video memory into the bytes that bring a terminal from what it
// shows now to what the program wrote, sending only the differences and only sequences the
// terminal's description has. Pure: cells in, bytes out, so tests and the benchmark use it without
// a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal_description.h"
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
    int32_t charset;         // 1 the alternate character set, 0 the normal one, -1 unknown
};

// Marks everything unknown: the next render clears the terminal and repaints every cell.
void terminal_image_invalidate(TerminalImage& image);

// What the program wants shown.
struct RenderInput {
    const uint8_t* cells = nullptr;  // video_bytes bytes, character then attribute
    int mode = 3;                    // video mode: 2 is shown in shades of grey, 7 as on a
                                     // monochrome adapter
    bool monochrome = false;         // bold, underline and reverse only (a monochrome monitor, or
                                     // NO_COLOR); also on a terminal without colours and in mode 7
    const TerminalDescription* terminal = nullptr;  // nullptr: the plain ANSI set, UTF-8
    int cursor_row = 0, cursor_column = 0;
    uint16_t cursor_shape = 0x0607;
    int terminal_columns = video_columns;  // the terminal's width (erase-to-end-of-line is used
                                           // only when it is exactly the screen's)
};

// Appends to out the bytes that make the terminal show input, and updates image to match.
void terminal_render(const RenderInput& input, TerminalImage& image, std::string& out);

// A rendered style: how the terminal shows an attribute. Bits 0-3 the foreground and 4-6 the
// background (PC colour numbers), then these:
constexpr uint16_t style_blink = 0x80, style_underline = 0x100, style_bold = 0x200, style_reverse = 0x400,
                   style_fg_default = 0x800,  // the terminal's own foreground colour (no colour sent)
                   style_bg_default = 0x1000,  // ... background colour
                   style_hidden = 0x8000;      // the character does not show: a blank
constexpr uint16_t style_default = style_fg_default | style_bg_default;

// The rendered style of an attribute in a video mode on a terminal. Colour terminals get the
// colours (on 8 colours a bright foreground is bold + the colour, and blink is blink where the
// terminal has it, else nothing); mode 7, monochrome and terminals without colours get bold,
// underline and reverse in the terminal's own colours.
uint16_t render_style(uint8_t attribute, int mode, const TerminalDescription& terminal, bool monochrome);

// The UTF-8 text of a code page 437 byte as drawn on screen: 0x00 a blank, 0x01-0x1F and 0x7F
// their PC pictures, 0xFF a no-break space.
const char* cp437_utf8(uint8_t byte);
// Its Unicode code point.
char32_t cp437_unicode(uint8_t byte);
// The code page 437 byte of a Unicode code point, or -1 when there is none.
int cp437_from_unicode(char32_t code);
// A close ASCII stand-in (box corners '+', lines '-' '=' '|', accented letters their base letter).
char cp437_ascii(uint8_t byte);
// For the box-drawing characters (0xB0-0xDF): the VT100 alternate character set code of the same
// or the nearest drawing ('q' for both horizontal lines, 'l' for every top left corner, ...); 0
// for every other character.
char cp437_line_drawing(uint8_t byte);

}  // namespace platform
