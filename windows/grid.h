// Grid editing: cursor movement in a slot window whose rows hold a label and the text to its right,
// the slots linked to it that follow its cursor, and the free-text editor of such a window.
#pragma once

namespace windows {

// Wrap modes of grid_move.
enum GridWrap : int {
    grid_wrap_none = 0,
    grid_wrap_rows = 1,    // Left and Right continue across row ends
    grid_wrap_all = 2,     // also Up and Down continue from the last row to the first and back
};

// The editor never puts the cursor left of this column: columns 0-17 hold the row's label.
constexpr int grid_left_margin = 18;
// The help line of the editor, shown again after Alt+P.
extern const char grid_edit_help[];

// Puts the slot window's cursor at (row, column) and each linked slot's cursor at the same row
// and/or column, as its follow flags say.
void grid_sync(int slot, int row, int column);

// Moves the cursor for one extended key (by scan code) with the wrap mode; a key without a move
// sounds the wrong-key tone. Returns the scan code.
int grid_move(int slot, int scan, int wrap);

// Scrolls the view by view rows / divisor up (direction 0) or down (1), the cursor keeping its
// place within the view. At the first or last page: the edge tone and no move.
void grid_page(int slot, int direction, int divisor);

// Lists a slot window with a heading (the Alt+P of the editor).
using GridPrint = void (*)(int slot, const char* heading);

// Edits the slot window's text from (0, 18) until Esc: overwrite and insert mode (Ins), Backspace,
// Del, Enter, Tab, the cursor keys (grid_move with row wrap, never left of column 18) and Alt+P,
// which runs print with the heading. 1 when anything was typed, else 0.
int grid_edit(int slot, const char* heading, GridPrint print);

}  // namespace windows
