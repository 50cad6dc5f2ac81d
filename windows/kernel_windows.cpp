// Windows: creating them, placing and stacking them on the screen, showing and hiding them, and
// finding the window at a screen position.
#include <cstring>
#include <new>

#include "windows/detail/kernel_state.h"

using namespace windows::detail;

namespace {

// A free window number after the last one created, wrapping from 255 to 1; 0 when none.
int free_number() {
    // The search begins one past last_created and tries last_created itself at the very end: with
    // 3 it tries 4 first, with 255 it computes 255 % 255 + 1 = 1. Number 0 is never tried, so it
    // can stand for failure.
    for (int i = 0; i < 255; ++i) {
        const int n = (kernel.last_created + i) % 255 + 1;
        if (kernel.table[n] == 0) return n;
    }
    return 0;
}

}  // namespace

int win_create(int& w, int rows, int columns) {
    w = 0;
    if (int st = require_init(); st != win_done) return st;
    if (rows < 1 || rows > 255 || columns < 1 || columns > 255) return win_bad_parameter;
    // This limit keeps the buffer size, two bytes per cell, within the 16 bits of buffer_size:
    // 32767 cells take 65534 bytes.
    if (rows * columns >= 32768) return win_no_memory;
    const int number = free_number();
    if (number == 0) return win_no_memory;
    // The block is rows bytes longer than the record; marks(r) gets one byte per row, cleared
    // below.
    const uint16_t record = heap_alloc(kernel.heap, static_cast<unsigned>(sizeof(WindowRecord) + rows));
    if (record == 0) return win_no_memory;
    const uint16_t buffer = heap_alloc(kernel.heap, static_cast<unsigned>(rows * columns * 2));
    if (buffer == 0) {
        // Gives the record back so that a failed creation keeps no heap memory; the window table
        // has not been touched yet.
        heap_free(kernel.heap, record);
        return win_no_memory;
    }
    auto* r = new (at(record)) WindowRecord{};
    std::memset(marks(r), 0, static_cast<std::size_t>(rows));
    r->level = 128;
    // The low bits of state choose the role new text is coloured with, here role 2, the same one
    // the blank cells get below.
    r->state = 2;
    r->options = win_opt_follow;
    r->buffer = buffer;
    r->buffer_size = static_cast<uint16_t>(rows * columns * 2);
    r->number = static_cast<uint8_t>(number);
    r->rows = static_cast<uint8_t>(rows);
    r->columns = static_cast<uint8_t>(columns);
    r->view_rows = static_cast<uint8_t>(rows);
    r->view_columns = static_cast<uint8_t>(columns);
    std::memcpy(r->roles, kernel.default_roles, sizeof r->roles);
    r->frame_char = ' ';
    uint8_t* cells = at(buffer);
    for (int i = 0; i < rows * columns; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = r->roles[2];
    }
    // The window becomes reachable by number only here, after the last step that can fail.
    kernel.table[number] = record;
    kernel.last_created = number;
    w = number;
    return win_done;
}

// A row or column of 255 and a view size of 0 mean "leave as it is". View sizes are cut to the
// buffer: asking for 25 view rows of a 10-row window gives 10.
int win_place(int w, int row, int column, int view_rows, int view_columns) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (row < 0 || row > 255 || column < 0 || column > 255 || view_rows < 0 || view_rows > 255 ||
        view_columns < 0 || view_columns > 255)
        return win_bad_parameter;
    const bool was_shown = shown(r);
    // Hiding has to come before the fields change, while the record still describes the place the
    // window occupies.
    if (was_shown) hide_window(r);
    if (row != 0xFF) r->screen_row = static_cast<uint8_t>(row);
    if (column != 0xFF) r->screen_column = static_cast<uint8_t>(column);
    if (view_rows != 0) r->view_rows = static_cast<uint8_t>(view_rows > r->rows ? r->rows : view_rows);
    if (view_columns != 0)
        r->view_columns = static_cast<uint8_t>(view_columns > r->columns ? r->columns : view_columns);
    if (!was_shown) return win_done;
    const int status = show_window(r, true);
    draw_all(r);
    return status;
}

int win_show(int w) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    const int status = show_window(r, false);
    draw_from(r);
    return status;
}

int win_hide(int w) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    // Hiding a window that is not shown succeeds without a redraw, whereas win_refresh reports
    // win_no_window for one.
    if (!shown(r)) return win_done;
    hide_window(r);
    draw_all();
    return win_done;
}

int win_refresh(int w) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (!shown(r)) return win_no_window;
    draw_from(r);
    return win_done;
}

int win_set_level(int w, int level) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (level < 1 || level > 255) return win_bad_parameter;
    // An unchanged level returns before restack and the redraw. For a hidden window a new level is
    // only recorded.
    if (level == r->level) return win_done;
    r->level = static_cast<uint16_t>(level);
    if (shown(r)) {
        restack(r);
        draw_from(r);
    }
    return win_done;
}

// On failure level keeps the value the caller gave it, so callers set it beforehand.
int win_get_level(int w, int& level) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    level = r->level;
    return win_done;
}

int win_get_place(int w, int& screen_row, int& screen_column, int& origin_row, int& origin_column,
                  int& view_rows, int& view_columns) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    screen_row = r->screen_row;
    screen_column = r->screen_column;
    origin_row = r->origin_row;
    origin_column = r->origin_column;
    view_rows = r->view_rows;
    view_columns = r->view_columns;
    return win_done;
}

// The walk goes from the top window down through below, so the first hit is the one in front. A
// frame widens the hit area by one cell on each side: a framed window at row 5 with 3 view rows
// answers for rows 4 to 8. When nothing is hit, w is 0.
int win_at(int row, int column, int& w) {
    w = 0;
    if (int st = require_init(); st != win_done) return st;
    for (uint16_t p = kernel.top; p != 0; p = rec(p)->below) {
        const WindowRecord* r = rec(p);
        const int framed = frame_style(r) != win_frame_none ? 1 : 0;
        if (row >= r->screen_row - framed && row < r->screen_row + r->view_rows + framed &&
            column >= r->screen_column - framed && column < r->screen_column + r->view_columns + framed) {
            w = r->number;
            return win_done;
        }
    }
    return win_nothing_there;
}
