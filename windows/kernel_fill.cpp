// Fills of areas of a window's buffer, painting and clearing (area 3 hands the frame's character
// and role to the frame code).
#include "windows/detail/kernel_state.h"

namespace windows::detail {

void fill_run(WindowRecord* r, int area, int count, int character, uint8_t attribute, bool chars,
              bool attrs) {
    // Areas are runs of cells counted row by row. With 20 columns and the cursor at (1, 5), the
    // run to the row's end starts at 25 and has 15 cells, and the run from the start has 26, the
    // cursor's own cell included.
    const int columns = r->columns, total = r->rows * r->columns;
    const int cursor = r->cursor_row * columns + r->cursor_column;
    const int row_start = r->cursor_row * columns;
    int start = 0, length = 0;
    switch (area) {
        case win_area_to_end: start = cursor; length = total - cursor; break;
        case win_area_from_start: start = 0; length = cursor + 1; break;
        case win_area_all: start = 0; length = total; break;
        case win_area_to_row_end: start = cursor; length = columns - r->cursor_column; break;
        case win_area_from_row_start: start = row_start; length = r->cursor_column + 1; break;
        case win_area_row:
        case 7: start = row_start; length = columns; break;
        default: return;
    }
    if (start + length > total) length = total - start;
    // A count of 0 means the whole area, and a count larger than the area has no effect.
    if (count > 0 && count < length) length = count;
    for (int i = start; i < start + length; ++i) {
        uint8_t* p = cell(r, i / columns, i % columns);
        if (chars) p[0] = static_cast<uint8_t>(character);
        if (attrs) p[1] = attribute;
    }
    // Drawing skips unmarked rows unless their screen row is already pending. The last row comes
    // from the last cell written, so cells 25 to 39 with 20 columns mark row 1 alone.
    if (length > 0)
        for (int row = start / columns; row <= (start + length - 1) / columns; ++row) mark_row(r, row, 0xFF);
}

}  // namespace windows::detail

using namespace windows::detail;

int win_fill(int w, int character, int role, int count, int area) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (area < 0 || area > 7 || role < 0 || role >= win_role_count || count < 0 || character < 0 ||
        character > 255)
        return win_bad_parameter;
    if (area == win_area_frame) {
        set_frame_look(r, character, role);
        return win_done;
    }
    const uint8_t attribute = r->roles[role];
    // Character 0 changes the attributes and keeps the text. With another character, an attribute
    // of 0 keeps the old attributes and changes the text alone.
    if (character == 0) fill_run(r, area, count, 0, attribute, false, true);
    else fill_run(r, area, count, character, attribute, true, attribute != 0);
    redraw_after_change(r);
    return win_done;
}

int win_paint(int w, int role) { return win_fill(w, 0, role, 0, win_area_all); }

int win_clear(int w) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    fill_run(r, win_area_all, 0, ' ', 0, true, false);
    // The cursor goes home before the redraw, so a following view returns to the top left in the
    // same drawing.
    r->cursor_row = r->cursor_column = 0;
    redraw_after_change(r);
    return win_done;
}

int win_clear_eol(int w) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    fill_run(r, win_area_to_row_end, 0, ' ', 0, true, false);
    redraw_after_change(r);
    return win_done;
}
