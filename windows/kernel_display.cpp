// The display list, fitting windows to the screen, and drawing: spans of window cells are
// placed on the screen rows that changed, rows where several windows meet are composed in the
// screen image, and only marked rows are copied to video memory. Also the switch that turns
// drawing off and on for the whole screen.
#include <cstring>

#include "platform/video.h"
#include "windows/detail/kernel_state.h"

namespace windows::detail {
namespace {

bool row_pending(int s) {
    return s >= 0 && s < kernel.screen_rows && (row_entry(s).flags & row_output) != 0;
}

// Moves a pending single span into the screen image so that the whole row is taken from there.
void compose_in_image(RowEntry& e, int s) {
    if ((e.flags & row_output) != 0 && (e.flags & row_image) == 0 && e.count > 0)
        std::memcpy(image_row(s) + e.start * 2, at(e.source), e.count * 2u);
    e.flags = static_cast<uint16_t>(e.flags | row_output | row_image);
    e.start = 0;
    e.count = static_cast<uint8_t>(kernel.screen_columns);
    e.source = static_cast<uint16_t>(kernel.image + s * max_screen_columns * 2);
}

void touch_row(int s) {
    if (s < 0 || s >= kernel.screen_rows) return;
    compose_in_image(row_entry(s), s);
}

// Places n cells starting at source on screen row s from column c. A row with nothing pending
// simply points at the cells; otherwise the row is composed in the screen image, and since
// windows are drawn from the bottom up the topmost window's cells win.
void place_span(int s, int c, int n, uint16_t source) {
    if (s < 0 || s >= kernel.screen_rows || c >= kernel.screen_columns || n <= 0) return;
    if (c < 0) {
        source = static_cast<uint16_t>(source - c * 2);
        n += c;
        c = 0;
    }
    if (c + n > kernel.screen_columns) n = kernel.screen_columns - c;
    if (n <= 0) return;
    RowEntry& e = row_entry(s);
    if ((e.flags & row_output) == 0) {
        e.flags = row_output;
        e.start = static_cast<uint8_t>(c);
        e.count = static_cast<uint8_t>(n);
        e.source = source;
        return;
    }
    if ((e.flags & row_image) == 0) compose_in_image(e, s);
    std::memcpy(image_row(s) + c * 2, at(source), n * 2u);
}

}  // namespace

// Copies every marked row into video memory; the screen image is kept equal to the display.
// (The retrace waits that avoided snow on the CGA have no counterpart here: the platform's
// video memory takes whole rows at any time.)
void flush() {
    uint8_t* video = platform::video_memory();
    for (int s = 0; s < kernel.screen_rows; ++s) {
        RowEntry& e = row_entry(s);
        if ((e.flags & row_output) == 0) continue;
        uint8_t* line = video + s * platform::video_columns * 2;
        if ((e.flags & row_image) != 0) {
            std::memcpy(line, image_row(s), kernel.screen_columns * 2u);
        } else {
            std::memcpy(image_row(s) + e.start * 2, at(e.source), e.count * 2u);
            std::memcpy(line + e.start * 2, at(e.source), e.count * 2u);
        }
        e.flags = 0;
    }
}

namespace {

void insert_by_level(WindowRecord* r) {
    uint16_t last = 0;
    for (uint16_t p = kernel.bottom; p != 0 && rec(p)->level <= r->level; p = rec(p)->above) last = p;
    const uint16_t self = offset_of(r);
    r->below = last;
    r->above = last != 0 ? rec(last)->above : kernel.bottom;
    if (r->above != 0) rec(r->above)->below = self; else kernel.top = self;
    if (last != 0) rec(last)->above = self; else kernel.bottom = self;
}

void unlink(WindowRecord* r) {
    if (r->below != 0) rec(r->below)->above = r->above; else kernel.bottom = r->above;
    if (r->above != 0) rec(r->above)->below = r->below; else kernel.top = r->below;
    r->above = r->below = 0;
}

// Draws r's changed rows and every row already marked for output. A row-wise window drawn in
// a redraw that is not its own keeps its own changes (and its view) for its next redraw: it only
// covers the rows the windows below it put on the screen, so that it stays on top of them.
void draw_window(WindowRecord* r, bool own_redraw) {
    const int sr = r->screen_row, sc = r->screen_column, vr = r->view_rows, vc = r->view_columns;
    const bool deferred = !own_redraw && (r->options & win_opt_row_redraw) != 0;
    if (frame_style(r) != win_frame_none && r->frame_cells != 0) {
        const uint16_t top = r->frame_cells;
        const auto bottom = static_cast<uint16_t>(top + (vc + 2) * 2);
        const auto side = static_cast<uint16_t>(bottom + (vc + 2) * 2);
        if (row_pending(sr - 1)) place_span(sr - 1, sc - 1, vc + 2, top);
        for (int i = 0; i < vr; ++i) {
            if (!row_pending(sr + i)) continue;
            place_span(sr + i, sc - 1, 1, side);
            place_span(sr + i, sc + vc, 1, side);
        }
        if (row_pending(sr + vr)) place_span(sr + vr, sc - 1, vc + 2, bottom);
    }
    if (!deferred && (r->state & st_view_smaller) != 0 && (r->options & win_opt_follow) != 0) {
        bool moved = false;
        if (r->cursor_row < r->origin_row) {
            r->origin_row = r->cursor_row;
            moved = true;
        } else if (r->cursor_row >= r->origin_row + vr && r->cursor_row < r->rows) {
            r->origin_row = static_cast<uint8_t>(r->cursor_row - vr + 1);
            moved = true;
        }
        if (r->cursor_column < r->origin_column) {
            r->origin_column = r->cursor_column;
            moved = true;
        } else if (r->cursor_column >= r->origin_column + vc && r->cursor_column < r->columns) {
            r->origin_column = static_cast<uint8_t>(r->cursor_column - vc + 1);
            moved = true;
        }
        if (moved)
            for (int i = 0; i < vr; ++i) marks(r)[r->origin_row + i] = 0xFF;
    }
    for (int i = 0; i < vr; ++i) {
        const int row = r->origin_row + i;
        if ((deferred || marks(r)[row] == 0) && !row_pending(sr + i)) continue;
        const int physical = (r->top_row + row) % r->rows;
        place_span(sr + i, sc, vc,
                   static_cast<uint16_t>(r->buffer + (physical * r->columns + r->origin_column) * 2));
        marks(r)[row] = 0;
    }
}

// First and last screen rows covered by the window, frame included.
void covered_rows(const WindowRecord* r, int& first, int& last) {
    const int framed = frame_style(r) != win_frame_none ? 1 : 0;
    first = r->screen_row - framed;
    last = r->screen_row + r->view_rows - 1 + framed;
}

}  // namespace

void reset_row(int s) {
    if (s < 0 || s >= kernel.screen_rows) return;
    uint8_t* line = image_row(s);
    for (int c = 0; c < kernel.screen_columns; ++c) {
        line[2 * c] = ' ';
        line[2 * c + 1] = background_attribute();
    }
    RowEntry& e = row_entry(s);
    e.flags = row_output | row_image | row_cleared;
    e.start = 0;
    e.count = static_cast<uint8_t>(kernel.screen_columns);
    e.source = static_cast<uint16_t>(kernel.image + s * max_screen_columns * 2);
}

void reset_all_rows() {
    for (int s = 0; s < kernel.screen_rows; ++s) reset_row(s);
}

void touch_window_rows(WindowRecord* r) {
    int first, last;
    covered_rows(r, first, last);
    for (int s = first; s <= last; ++s) touch_row(s);
}

int fit_to_screen(WindowRecord* r) {
    int status = win_done;
    int vr = r->view_rows == 0 || r->view_rows > r->rows ? r->rows : r->view_rows;
    int vc = r->view_columns == 0 || r->view_columns > r->columns ? r->columns : r->view_columns;
    int sr = r->screen_row, sc = r->screen_column;
    const int rows = kernel.screen_rows, columns = kernel.screen_columns;
    while (sr + vr > rows) {
        if (sr > 0) --sr; else --vr;
        status = win_adjusted;
    }
    while (sc + vc > columns) {
        if (sc > 0) --sc; else --vc;
        status = win_adjusted;
    }
    if (frame_style(r) != win_frame_none) {
        if (sr < 1) { sr = 1; status = win_adjusted; }
        if (sc < 1) { sc = 1; status = win_adjusted; }
        while (sr + vr + 1 > rows) {
            if (sr == 1) --vr; else --sr;
            status = win_adjusted;
        }
        while (sc + vc + 1 > columns) {
            if (sc == 1) --vc; else --sc;
            status = win_adjusted;
        }
    }
    r->screen_row = static_cast<uint8_t>(sr);
    r->screen_column = static_cast<uint8_t>(sc);
    r->view_rows = static_cast<uint8_t>(vr);
    r->view_columns = static_cast<uint8_t>(vc);
    if (r->origin_row + vr > r->rows) r->origin_row = static_cast<uint8_t>(r->rows - vr);
    if (r->origin_column + vc > r->columns) r->origin_column = static_cast<uint8_t>(r->columns - vc);
    if (vr < r->rows || vc < r->columns) r->state |= st_view_smaller;
    else r->state &= static_cast<uint16_t>(~st_view_smaller);
    return status;
}

int show_window(WindowRecord* r, bool reset_origin) {
    int status = fit_to_screen(r);
    if (shown(r)) unlink(r);
    if (reset_origin) r->origin_row = r->origin_column = 0;
    if (frame_style(r) != win_frame_none && !build_frame(r)) {
        // No room for the frame cells: the window is shown without its frame.
        r->state &= static_cast<uint16_t>(~st_frame_mask);
        status = win_no_memory;
    }
    insert_by_level(r);
    r->state |= st_shown;
    kernel.screen_clean = false;
    touch_window_rows(r);
    return status;
}

void hide_window(WindowRecord* r) {
    if (!shown(r)) return;
    int first, last;
    covered_rows(r, first, last);
    release_frame(r);
    for (int s = first; s <= last; ++s) reset_row(s);
    unlink(r);
    r->state &= static_cast<uint16_t>(~st_shown);
}

void restack(WindowRecord* r) {
    unlink(r);
    insert_by_level(r);
    touch_window_rows(r);
}

void draw_from(WindowRecord* r) {
    if (!kernel.initialised || !kernel.updates_on) return;
    const uint16_t self = offset_of(r);
    for (uint16_t p = self; p != 0; p = rec(p)->above) draw_window(rec(p), p == self);
    flush();
    update_cursor();
}

void draw_all(const WindowRecord* subject) {
    if (!kernel.initialised || !kernel.updates_on) return;
    if (kernel.bottom == 0) {
        if (!kernel.screen_clean) reset_all_rows();
        kernel.screen_clean = true;
    }
    for (uint16_t p = kernel.bottom; p != 0; p = rec(p)->above) draw_window(rec(p), rec(p) == subject);
    flush();
    update_cursor();
}

void redraw_after_change(WindowRecord* r) {
    if (shown(r) && (r->options & win_opt_hold) == 0) draw_from(r);
}

void update_cursor() {
    if (!kernel.initialised || !kernel.updates_on) return;
    const WindowRecord* t = kernel.top != 0 ? rec(kernel.top) : nullptr;
    const int type = t != nullptr ? (t->state & st_cursor_mask) >> st_cursor_shift : 0;
    if (type == 0) {
        platform::video_set_cursor_shape(platform::cursor_hidden);
        return;
    }
    const bool inside = t->cursor_row >= t->origin_row && t->cursor_row < t->origin_row + t->view_rows &&
                        t->cursor_column >= t->origin_column &&
                        t->cursor_column < t->origin_column + t->view_columns;
    const int row = t->screen_row + t->cursor_row - t->origin_row;
    const int column = t->screen_column + t->cursor_column - t->origin_column;
    if ((!inside && (t->options & win_opt_follow) == 0) || row < 0 || row >= kernel.screen_rows ||
        column < 0 || column >= kernel.screen_columns) {
        platform::video_set_cursor_shape(platform::cursor_hidden);
        return;
    }
    platform::video_set_cursor(row, column);
    platform::video_set_cursor_shape(type == 1 ? kernel.underline_shape
                                     : type == 2 ? kernel.block_shape
                                                 : t->custom_shape);
}

void refit_all_after_mode_change() {
    for (uint16_t p = kernel.bottom; p != 0; p = rec(p)->above) {
        WindowRecord* r = rec(p);
        fit_to_screen(r);
        if (frame_style(r) != win_frame_none && !build_frame(r))
            r->state &= static_cast<uint16_t>(~st_frame_mask);
    }
    reset_all_rows();
    draw_all();
}

}  // namespace windows::detail

using namespace windows::detail;

int win_update_off() {
    if (int st = require_init(); st != win_done) return st;
    kernel.updates_on = false;
    return win_done;
}

int win_update_on() {
    if (int st = require_init(); st != win_done) return st;
    kernel.updates_on = true;
    kernel.screen_clean = false;
    reset_all_rows();
    draw_all();
    return win_done;
}

int win_redraw_all() {
    if (int st = require_init(); st != win_done) return st;
    reset_all_rows();
    if (!kernel.updates_on) return win_done;
    flush();
    platform::video_set_cursor(0, 0);
    platform::video_set_cursor_shape(kernel.underline_shape);
    return win_done;
}
