// Cells, text, boxes and rectangle copies on the text screen.
//
// Rows and columns count from 0. Attributes are PC text attributes (bits 0-3 foreground, 4-6
// background, 7 blink). Cell buffers hold rows of cells, character byte then attribute byte.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

// One cell; positions outside the screen are ignored.
void put_char(int character, int row, int column, int attribute);
// The text's characters left to right from (row, column); no wrapping (cells beyond the right
// edge of the screen are dropped).
void put_text(int row, int column, const std::string& text, int attribute);
// Scrolls the rectangle up (direction 0) or down (1); 0 lines blanks it.
void scroll_region(int lines, int attribute, int top, int left, int bottom, int right, int direction);
// Blanks rows 0 to 24, columns 0 to 79 in attribute 0x07.
void clear_screen();
// A frame: style 1 single line, any other style double line.
void draw_box(int style, int top, int left, int bottom, int right, int attribute);

// Rectangle copies between the screen and a buffer laid out as the whole rectangle
// ((bottom - top + 1) x (right - left + 1) cells). Cells outside the screen are skipped, the
// buffer keeping its layout. Only in text modes (0 to 3 and 7); the result is the number of cells
// copied (0 in other modes).
int screen_save_rect(int top, int left, int bottom, int right, uint8_t* cells);
int screen_restore_rect(int top, int left, int bottom, int right, const uint8_t* cells);
// Exchanges the buffer with the screen rectangle (same layout and clipping as above) through a
// scratch copy of the buffer; false, with both left as they were, when that memory is refused.
bool screen_swap_rect(int top, int left, int bottom, int right, uint8_t* cells);

}  // namespace screen
