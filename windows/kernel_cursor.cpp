// The cursor of a window: its position in the buffer and its shape on the screen.
#include "windows/detail/kernel_state.h"

using namespace windows::detail;

int win_goto(int w, int row, int column) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    // Both values are checked before either is stored, so a bad one leaves the old position whole.
    // Zero passes even for an empty dimension.
    if (row < 0 || column < 0 || (row != 0 && row >= r->rows) || (column != 0 && column >= r->columns))
        return win_bad_parameter;
    r->cursor_row = static_cast<uint8_t>(row);
    r->cursor_column = static_cast<uint8_t>(column);
    // The redraw must follow the store, since a following view takes its new origin from the
    // stored cursor.
    redraw_after_change(r);
    return win_done;
}

int win_cursor_type(int w, int type, int shape) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    int bits;
    switch (type) {
        case win_cursor_hidden: bits = 0; break;
        case win_cursor_underline: bits = 1; break;
        case win_cursor_block: bits = 2; break;
        case 3:
        case win_cursor_custom: bits = 3; break;
        default: return win_bad_parameter;
    }
    r->state = static_cast<uint16_t>((r->state & ~st_cursor_mask) | (bits << st_cursor_shift));
    if (bits == 3) r->custom_shape = static_cast<uint16_t>(shape);
    // The screen shows the top window's cursor; another window just keeps its setting until it is
    // on top.
    if (shown(r) && kernel.top == offset_of(r)) update_cursor();
    return win_done;
}
