// Window operations: creation, placing, showing and hiding, the cursor, roles, levels, options
// and the queries.
#include <cstring>
#include <new>

#include "platform/video.h"
#include "windows/kernel_state.h"

using namespace win_kernel;

namespace {

int require_init() { return kernel.initialised ? win_done : win_not_initialised; }

// Changes one option bit and leaves the others alone. It draws nothing, so a new option has no
// effect on the screen by itself.
int set_option(int w, int bit, bool on) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (on) r->options = static_cast<uint16_t>(r->options | bit);
    else r->options = static_cast<uint16_t>(r->options & ~bit);
    return win_done;
}

// A free window number after the last one created, wrapping from 255 to 1; 0 when none.
int free_number() {
    // The search starts just after last_created and tries that number itself last, so a freed
    // number is not handed out again at once. After 3 it tries 4 first; after 255 it gets 255 %
    // 255 + 1 = 1.
    for (int i = 0; i < 255; ++i) {
        const int n = (kernel.last_created + i) % 255 + 1;
        if (kernel.table[n] == 0) return n;
    }
    return 0;
}

}  // namespace

// The window is entered in the table only when both allocations have succeeded, so a failure
// leaves w at 0 and no half-made window behind. The new window is not shown.
int win_create(int& w, int rows, int columns) {
    w = 0;
    if (int st = require_init(); st != win_done) return st;
    if (rows < 1 || rows > 255 || columns < 1 || columns > 255) return win_bad_parameter;
    // Two bytes a cell must fit the 16-bit buffer_size: 32767 cells take 65534 bytes, while 32768
    // would take 65536 and wrap to 0.
    if (rows * columns >= 32768) return win_no_memory;
    const int number = free_number();
    if (number == 0) return win_no_memory;
    // The extra bytes, one for each row, hold the row marks.
    const uint16_t record = win_heap::heap_alloc(kernel.heap, static_cast<unsigned>(sizeof(WindowRecord) + rows));
    if (record == 0) return win_no_memory;
    const uint16_t buffer = win_heap::heap_alloc(kernel.heap, static_cast<unsigned>(rows * columns * 2));
    if (buffer == 0) {
        // The record has no table entry yet, so nothing else could free it later.
        win_heap::heap_free(kernel.heap, record);
        return win_no_memory;
    }
    // Heap memory may hold old data. The initialiser clears the record's fields but not the row
    // marks, which need their own memset.
    auto* r = new (at(record)) WindowRecord{};
    std::memset(marks(r), 0, static_cast<std::size_t>(rows));
    r->level = 128;
    // win_use_role keeps the role in the low bits of the state, so this selects role 2, the same
    // role whose attribute fills the cells below.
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
    kernel.table[number] = record;
    kernel.last_created = number;
    w = number;
    return win_done;
}

// Moves the window and resizes its view. A position of 255 and a view size of 0 mean "keep the
// present value". All arguments are checked before the window is hidden, so a refused call changes
// nothing.
int win_place(int w, int row, int column, int view_rows, int view_columns) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (row < 0 || row > 255 || column < 0 || column > 255 || view_rows < 0 || view_rows > 255 ||
        view_columns < 0 || view_columns > 255)
        return win_bad_parameter;
    const bool was_shown = shown(r);
    // Must come before the fields change, while the record still describes the place the window
    // occupies on the screen.
    if (was_shown) hide_window(r);
    if (row != 0xFF) r->screen_row = static_cast<uint8_t>(row);
    if (column != 0xFF) r->screen_column = static_cast<uint8_t>(column);
    // The view can't be larger than the buffer: asking for 30 rows of a 25-row window gives 25.
    if (view_rows != 0) r->view_rows = static_cast<uint8_t>(view_rows > r->rows ? r->rows : view_rows);
    if (view_columns != 0)
        r->view_columns = static_cast<uint8_t>(view_columns > r->columns ? r->columns : view_columns);
    if (!was_shown) return win_done;
    const int status = show_window(r, true);
    draw_all(r);
    return status;
}

// The drawing is done whatever show_window returns, and its status is passed on to the caller.
int win_show(int w) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    const int status = show_window(r, false);
    draw_from(r);
    return status;
}

// Hiding a hidden window succeeds without drawing, whereas win_refresh answers win_no_window for
// one.
int win_hide(int w) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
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

int win_update_off() {
    if (int st = require_init(); st != win_done) return st;
    kernel.updates_on = false;
    return win_done;
}

// Resets every row before drawing, since changes made while updates were off may not have reached
// the screen.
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
    // While updates are off the rows are only reset; the screen and the cursor stay untouched.
    if (!kernel.updates_on) return win_done;
    flush();
    platform::video_set_cursor(0, 0);
    platform::video_set_cursor_shape(kernel.underline_shape);
    return win_done;
}

int win_goto(int w, int row, int column) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    // Row 0 and column 0 are accepted whatever the size of the window. Otherwise the position must
    // lie in the buffer, so 80 columns allow 0 to 79.
    if (row < 0 || column < 0 || (row != 0 && row >= r->rows) || (column != 0 && column >= r->columns))
        return win_bad_parameter;
    r->cursor_row = static_cast<uint8_t>(row);
    r->cursor_column = static_cast<uint8_t>(column);
    redraw_after_change(r);
    return win_done;
}

// Changes only the table. The attribute in use is a copy made by win_use_role, so a change to the
// current role takes effect there after the next win_use_role. Only the low four bits of the role
// count: 17 sets role 1.
int win_set_role(int w, int role, int attribute) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    r->roles[role & 0x0F] = static_cast<uint8_t>(attribute);
    return win_done;
}

// Either output may be null. They are filled before the change, so passing previous_role back
// later selects the old role again, with the attribute its table entry has by then.
int win_use_role(int w, int role, int* previous_attribute, int* previous_role) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (previous_attribute != nullptr) *previous_attribute = r->attribute;
    if (previous_role != nullptr) *previous_role = r->state & st_role_mask;
    const int index = role & 0x0F;
    r->state = static_cast<uint16_t>((r->state & ~st_role_mask) | index);
    r->attribute = r->roles[index];
    return win_done;
}

// The shape is stored only for a custom cursor and ignored for the other types. An unknown type
// returns before anything is changed.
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
    // Only the top window's cursor is refreshed here; for others the setting just waits in the
    // record.
    if (shown(r) && kernel.top == offset_of(r)) update_cursor();
    return win_done;
}

// An unchanged level returns early, so the window keeps its place in the stack. For a hidden
// window the level is only stored.
int win_set_level(int w, int level) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (level < 1 || level > 255) return win_bad_parameter;
    if (level == r->level) return win_done;
    r->level = static_cast<uint16_t>(level);
    if (shown(r)) {
        // The stack order must be right before drawing, because it decides which window covers
        // which.
        restack(r);
        draw_from(r);
    }
    return win_done;
}

int win_get_level(int w, int& level) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    level = r->level;
    return win_done;
}

int win_hold(int w) { return set_option(w, win_opt_hold, true); }
int win_release(int w) { return set_option(w, win_opt_hold, false); }
int win_follow_on(int w) { return set_option(w, win_opt_follow, true); }
int win_follow_off(int w) { return set_option(w, win_opt_follow, false); }
int win_wrap_on(int w) { return set_option(w, win_opt_wrap, true); }
int win_wrap_off(int w) { return set_option(w, win_opt_wrap, false); }
int win_corner_wrap_on(int w) { return set_option(w, win_opt_corner_wrap, true); }
int win_corner_wrap_off(int w) { return set_option(w, win_opt_corner_wrap, false); }
int win_row_redraw(int w, bool on) { return set_option(w, win_opt_row_redraw, on); }

// A window without a buffer reports 0 rows and columns. The shown flag is not a stored option: it
// is added to the result from the current state.
int win_get_state(int w, int& rows, int& columns, int& cursor_row, int& cursor_column, int& options) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    const bool has_buffer = (r->state & st_no_buffer) == 0;
    rows = has_buffer ? r->rows : 0;
    columns = has_buffer ? r->columns : 0;
    cursor_row = r->cursor_row;
    cursor_column = r->cursor_column;
    options = r->options | (shown(r) ? win_shown_flag : 0);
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

// The destination needs room for one character per column and gets no ending zero.
int win_read_row(int w, int row, char* destination, uint16_t* first_cell) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (row < 0 || row >= r->rows || destination == nullptr) return win_bad_parameter;
    const uint8_t* p = cell(r, row, 0);
    for (int c = 0; c < r->columns; ++c) destination[c] = static_cast<char>(p[2 * c]);
    // Character in the low byte, attribute in the high byte: 41h with attribute 07h gives 0741h.
    if (first_cell != nullptr) *first_cell = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return win_done;
}

int win_memory_stats(int& total_free, int& largest_block, int& free_blocks) {
    if (int st = require_init(); st != win_done) return st;
    const win_heap::HeapStats s = win_heap::heap_stats(kernel.heap);
    total_free = static_cast<int>(s.total_free);
    largest_block = static_cast<int>(s.largest);
    free_blocks = static_cast<int>(s.blocks);
    return win_done;
}

// Walks from the top window downwards, so the first hit is the uppermost window at that point.
// With no hit w stays 0.
int win_at(int row, int column, int& w) {
    w = 0;
    if (int st = require_init(); st != win_done) return st;
    for (uint16_t p = kernel.top; p != 0; p = rec(p)->below) {
        const WindowRecord* r = rec(p);
        // A frame widens the hit area by one cell on each side: a view of 3 rows at row 5 covers
        // rows 5 to 7, and with a frame rows 4 to 8.
        const int framed = frame_style(r) != win_frame_none ? 1 : 0;
        if (row >= r->screen_row - framed && row < r->screen_row + r->view_rows + framed &&
            column >= r->screen_column - framed && column < r->screen_column + r->view_columns + framed) {
            w = r->number;
            return win_done;
        }
    }
    return win_nothing_there;
}

// Moves cells up within the buffer and marks the rows as changed, but does not draw. The cells
// left behind below are not cleared.
int win_delete_rows(int w, int first, int last, int width, int n) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    const long total = long{r->rows} * r->columns;
    if (first < 0 || last < first || width < 1 || n < 0) return win_bad_parameter;
    // Offsets are in cells and use the caller's width, not the window's columns: first 2, n 1 and
    // width 80 move cells from 240 to 160. As n is not negative, the target never lies beyond the
    // source.
    const long target = long{first} * width, source = long{first + n} * width;
    if (source >= total) return win_bad_parameter;
    long count = long{last - first} * width + 1;
    // Never read or write past the end of the buffer.
    if (source + count > total) count = total - source;
    uint8_t* cells = at(r->buffer);
    // The two ranges can overlap, which memcpy does not allow.
    std::memmove(cells + target * 2, cells + source * 2, static_cast<std::size_t>(count) * 2);
    mark_all_rows(r);
    return win_done;
}
