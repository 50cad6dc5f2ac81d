// Internal state of the window kernel: the window record, the screen row table and the one
// kernel instance, with the helpers shared by the kernel's source files. Not for use outside
// windows/kernel_*.cpp.
#pragma once

#include <cstdint>

#include "windows/detail/kernel_heap.h"
#include "windows/win_kernel.h"

namespace windows::detail {

// Bits of WindowRecord::state.
enum : uint16_t {
    st_role_mask = 0x000F,     // current role
    st_caller_buffer = 0x0010, // buffer belongs to the caller (never set by this kernel)
    st_shown = 0x0020,
    st_cursor_shift = 6,       // bits 6-7: cursor type 0 hidden, 1 underline, 2 block, 3 custom
    st_cursor_mask = 0x00C0,
    st_frame_single = 0x0100,
    st_frame_double = 0x0200,
    st_frame_char = 0x0400,
    st_frame_mask = 0x0700,
    st_view_smaller = 0x0800,
    st_no_buffer = 0x1000,
};

// Escape parser states.
enum : uint8_t { esc_normal = 0, esc_after_esc = 1, esc_fixed_bytes = 2, esc_parameters = 3 };

// One window, allocated in the window memory; its row marks (one byte per buffer row: 0
// unchanged, 1 written to, 0xFF filled or scrolled) follow the record in the same block.
struct WindowRecord {
    uint16_t above;        // next window up the display list (record offset, 0 at the top)
    uint16_t below;        // next window down (0 at the bottom)
    uint16_t level;        // stacking level 1..255
    uint16_t state;
    uint16_t options;      // win_option bits
    uint16_t buffer;       // offset of rows x columns cells (character, attribute)
    uint16_t buffer_size;  // bytes
    uint8_t cursor_row, cursor_column;
    uint16_t custom_shape;
    uint8_t saved_row, saved_column;
    uint8_t number, tag;
    uint8_t rows, columns;
    uint8_t top_row;       // physical row holding logical row 0
    uint8_t screen_row, screen_column;  // interior position on the screen
    uint8_t view_rows, view_columns;
    uint8_t origin_row, origin_column;  // buffer cell at the top-left of the view
    uint8_t roles[win_role_count];
    uint16_t frame_cells;  // while a framed window is shown: top line, bottom line, side cell
    uint8_t frame_width;   // view columns the frame cells were built for
    uint16_t titles;       // title list (column, length, characters)... ended by two zero bytes
    uint8_t frame_char, frame_role;
    uint8_t esc_state, esc_kind, esc_index, esc_count, digit_seen, esc_fixed;
    uint8_t attribute;     // given to written characters; 0 keeps the cell's attribute
    uint8_t esc_params[4];
    char name[8];
};

// Bits of RowEntry::flags.
enum : uint16_t {
    row_output = 0x0001,   // the row must be written to the display
    row_cleared = 0x0002,  // the row was reset to the background since the last flush
    row_image = 0x0008,    // the row's content lies in the screen image (whole row)
};

// One screen row: what the next flush writes. With row_output alone and a count, the row is a
// single span taken straight from source (a window's cells); with row_image the whole row comes
// from the screen image.
struct RowEntry {
    uint16_t flags;
    uint8_t start;
    uint8_t count;
    uint16_t source;  // offset of the first cell of the span
};

constexpr int max_screen_rows = 25;
constexpr int max_screen_columns = 80;

struct Kernel {
    uint16_t table[256];   // window number -> record offset (0 empty); entry 0 unused
    int last_created = 0;
    bool initialised = false;
    bool updates_on = true;
    bool screen_clean = false;
    int screen_rows = 25;
    int screen_columns = 80;
    int video_mode = 0;
    uint8_t default_roles[win_role_count];
    uint8_t frame_chars[12];
    uint16_t image = 0;      // max_screen_rows x max_screen_columns cells, rows screen_columns apart
    uint16_t row_table = 0;  // max_screen_rows entries
    uint16_t bottom = 0, top = 0;
    Heap heap;
    void* owned_memory = nullptr;
    uint16_t underline_shape = 0x0607, block_shape = 0x011F;
};

extern Kernel kernel;

inline WindowRecord* rec(uint16_t offset) {
    return reinterpret_cast<WindowRecord*>(heap_ptr(kernel.heap, offset));
}
inline uint16_t offset_of(const WindowRecord* r) {
    return static_cast<uint16_t>(reinterpret_cast<const uint8_t*>(r) - kernel.heap.base);
}
inline uint8_t* at(uint16_t offset) { return heap_ptr(kernel.heap, offset); }
inline uint8_t* marks(WindowRecord* r) {
    return reinterpret_cast<uint8_t*>(r) + sizeof(WindowRecord);
}
inline RowEntry& row_entry(int screen_row) {
    return reinterpret_cast<RowEntry*>(at(kernel.row_table))[screen_row];
}
inline uint8_t* image_row(int screen_row) {
    return at(kernel.image) + screen_row * max_screen_columns * 2;
}
// Buffer cell of logical row, column.
inline uint8_t* cell(WindowRecord* r, int row, int column) {
    const int physical = (r->top_row + row) % r->rows;
    return at(r->buffer) + (physical * r->columns + column) * 2;
}
inline bool shown(const WindowRecord* r) { return (r->state & st_shown) != 0; }
inline int frame_style(const WindowRecord* r) {
    switch (r->state & st_frame_mask) {
        case st_frame_single: return win_frame_single;
        case st_frame_double: return win_frame_double;
        case st_frame_char: return win_frame_char;
        default: return win_frame_none;
    }
}
inline uint8_t background_attribute() { return kernel.default_roles[2]; }
inline void mark_row(WindowRecord* r, int row, uint8_t value) {
    uint8_t& m = marks(r)[row];
    if (value > m) m = value;
}
inline void mark_all_rows(WindowRecord* r) {
    for (int i = 0; i < r->rows; ++i) marks(r)[i] = 0xFF;
}

// Status 5 before start-up, else 0.
int require_init();
// Status 5 before start-up, 4 for a number without a window; else r is the record.
int lookup(int w, WindowRecord*& r);

// kernel_display.cpp
int fit_to_screen(WindowRecord* r);
int show_window(WindowRecord* r, bool reset_origin);
void hide_window(WindowRecord* r);
void restack(WindowRecord* r);
void touch_window_rows(WindowRecord* r);
void reset_row(int screen_row);
void reset_all_rows();
// Copies the marked screen rows to video memory.
void flush();
// Draws r and the windows above it.
void draw_from(WindowRecord* r);
// Draws every shown window; subject is the window the redraw is for (nullptr: none).
void draw_all(const WindowRecord* subject = nullptr);
void redraw_after_change(WindowRecord* r);
void update_cursor();
// After a video mode change: every shown window fitted again and the screen rebuilt.
void refit_all_after_mode_change();

// kernel_frame.cpp
// Allocates (when needed) and fills the frame cells of a framed window; false without memory.
bool build_frame(WindowRecord* r);
// Rewrites the frame cells of a window that has them (style, frame attribute, titles).
void write_frame_cells(WindowRecord* r);
void release_frame(WindowRecord* r);
// Rewrites the frame cells and draws the window again from its level up.
void redraw_frame(WindowRecord* r);
// The frame step of win_fill area 3 and win_frame_role: a non-zero character (style 3 only) and
// a non-zero role become the frame's, and a shown frame is drawn again. Nothing for no frame.
void set_frame_look(WindowRecord* r, int character, int role);

// kernel_init.cpp
int set_video_mode(int mode, bool test_memory);

// kernel_write.cpp
int write_text(WindowRecord* r, int options, char terminator, int count, int row, int column,
               const char* text);

// kernel_fill.cpp
void fill_run(WindowRecord* r, int area, int count, int character, uint8_t attribute, bool chars,
              bool attrs);

}  // namespace windows::detail
