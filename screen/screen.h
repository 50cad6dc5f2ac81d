// The base screen layer: colour scheme, keyboard, cursor shapes, cells, rectangles and boxes.
//
// Rows and columns count from 0. Attributes are PC text attributes (bits 0-3 foreground, 4-6
// background, 7 blink). Cell buffers hold rows of cells, character byte then attribute byte.
#pragma once

#include <cstdint>
#include <string>

#include "screen/keys.h"

// Reads the cursor shapes and the colour scheme (KESTCLR.CFG in the current directory, used only
// when all 22 bytes can be read; otherwise built-in colours and a 25 by 80 screen).
void screen_init();

// Attribute of colour role 0..7; any other role gives 0x07.
int screen_colour(int role);
// Attribute of message lines.
int message_colour();
// Screen size of the colour scheme (used for centring and clipping).
void screen_size(int& rows, int& columns);

// Waits for a key: 1..255, or 256 + scan code (see screen/keys.h). Ctrl-Break gives 256.
int wait_key();

void move_cursor(int row, int column);
void cursor_set_shape(int shape);
int cursor_get_shape();
// True: the insert shape; false: the normal shape.
void cursor_insert_mode(bool insert);
int cursor_hidden_shape();
int cursor_saved_shape();   // the shape in use when screen_init ran
int cursor_normal_shape();  // 0x0A0C in mode 7, else 0x0607
int cursor_insert_shape();  // 0x090C in mode 7, else 0x0507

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
