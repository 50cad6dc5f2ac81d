// The text cursor: position and shapes.
#pragma once

namespace screen {

// Remembers the current shape as the saved one and picks the normal and insert shapes for the
// video mode (screen_init calls it).
void cursor_shapes_init();

void move_cursor(int row, int column);
void cursor_set_shape(int shape);
int cursor_get_shape();
// True: the insert shape; false: the normal shape.
void cursor_insert_mode(bool insert);
int cursor_hidden_shape();
int cursor_saved_shape();   // the shape in use when cursor_shapes_init ran
int cursor_normal_shape();  // 0x0A0C in mode 7, else 0x0607
int cursor_insert_shape();  // 0x090C in mode 7, else 0x0507

}  // namespace screen
