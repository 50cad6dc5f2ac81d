// Frames and titles: the frame cells of a shown framed window, built from the style, the frame
// role and the title list.
#include <cstring>

#include "windows/detail/kernel_state.h"

namespace windows::detail {
namespace {

// Any style without a case, win_frame_none included, gives 0, so set_style then leaves the frame
// bits clear.
uint16_t style_bits(int style) {
    switch (style) {
        case win_frame_single: return st_frame_single;
        case win_frame_double: return st_frame_double;
        case win_frame_char: return st_frame_char;
        default: return 0;
    }
}

// Replaces only the frame bits of the state. A window whose frame role is still 0 gets role 1 with
// its first frame; a role chosen earlier is kept.
void set_style(WindowRecord* r, int style) {
    r->state = static_cast<uint16_t>((r->state & ~st_frame_mask) | style_bits(style));
    if (style != win_frame_none && r->frame_role == 0) r->frame_role = 1;
}

void put(uint8_t* cells, int index, uint8_t character, uint8_t attribute) {
    cells[2 * index] = character;
    cells[2 * index + 1] = attribute;
}

}  // namespace

// Fills the block that build_frame allocated: top row, bottom row, then one cell for the vertical
// sides. Without a block it does nothing. The whole top edge is rewritten before the titles go
// over it, so an old title leaves no trace.
void write_frame_cells(WindowRecord* r) {
    if (r->frame_cells == 0) return;
    const int width = r->frame_width + 2;
    uint8_t* top = at(r->frame_cells);
    uint8_t* bottom = top + width * 2;
    uint8_t* side = bottom + width * 2;
    const uint8_t attribute = r->roles[r->frame_role & 0x0F];
    const int style = frame_style(r);
    uint8_t tl, tr, bl, br, horizontal, vertical;
    if (style == win_frame_char) {
        tl = tr = bl = br = horizontal = vertical = r->frame_char;
    } else {
        const uint8_t* set = kernel.frame_chars + (style == win_frame_double ? 6 : 0);
        tl = set[0], tr = set[1], bl = set[2], br = set[3], horizontal = set[4], vertical = set[5];
    }
    put(top, 0, tl, attribute);
    put(bottom, 0, bl, attribute);
    for (int i = 1; i < width - 1; ++i) {
        put(top, i, horizontal, attribute);
        put(bottom, i, horizontal, attribute);
    }
    put(top, width - 1, tr, attribute);
    put(bottom, width - 1, br, attribute);
    put(side, 0, vertical, attribute);
    if (r->titles == 0) return;
    // Title entries: column, length, characters; two zero bytes end the list.
    const uint8_t* entry = at(r->titles);
    // An entry may have length 0 as long as its column is not 0; only two zeros together stop the
    // walk.
    while (entry[0] != 0 || entry[1] != 0) {
        const int column = entry[0];
        int length = entry[1];
        // Keeps the right corner: with frame_width 10 the corner is column 11, so a title at
        // column 1 with length 12 is cut to 10 and ends at column 10.
        if (column + length > r->frame_width + 1) length = r->frame_width + 1 - column;
        for (int i = 0; i < length; ++i) put(top, column + i, entry[2 + i], attribute);
        // Steps by the stored length, not the cut one, or the next entry would be read from inside
        // this title.
        entry += 2 + entry[1];
    }
}

// Reuses the block while the view width is unchanged and replaces it otherwise. On false the
// window has no frame cells.
bool build_frame(WindowRecord* r) {
    if (r->frame_cells != 0 && r->frame_width != r->view_columns) release_frame(r);
    if (r->frame_cells == 0) {
        // Two rows with corners plus one side cell, two bytes each: 10 columns need (2 * 12 + 1) *
        // 2 = 50 bytes.
        const unsigned bytes = (2u * (r->view_columns + 2u) + 1u) * 2u;
        r->frame_cells = heap_alloc(kernel.heap, bytes);
        if (r->frame_cells == 0) return false;
        r->frame_width = r->view_columns;
    }
    write_frame_cells(r);
    return true;
}

void redraw_frame(WindowRecord* r) {
    write_frame_cells(r);
    touch_window_rows(r);
    draw_from(r);
}

// A character or role of 0 means "leave as it is".
void set_frame_look(WindowRecord* r, int character, int role) {
    if (frame_style(r) == win_frame_none) return;
    if (character != 0 && frame_style(r) == win_frame_char) r->frame_char = static_cast<uint8_t>(character);
    if (role != 0) r->frame_role = static_cast<uint8_t>(role);
    if (shown(r) && r->frame_cells != 0) redraw_frame(r);
}

void release_frame(WindowRecord* r) {
    if (r->frame_cells != 0) heap_free(kernel.heap, r->frame_cells);
    r->frame_cells = 0;
    r->frame_width = 0;
}

}  // namespace windows::detail

using namespace windows::detail;

int win_frame(int w, int style) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (style < win_frame_none || style > win_frame_char) return win_bad_parameter;
    const int old = frame_style(r);
    if (!shown(r)) {
        set_style(r, style);
        return win_done;
    }
    if (style == old) return win_done;
    // Going to or from no frame changes the space the window takes up; between two frame styles
    // the cells are just rewritten in place.
    if (old == win_frame_none || style == win_frame_none) {
        // The frame needs (or frees) the cells around the window: show it again to refit.
        hide_window(r);
        set_style(r, style);
        const int status = show_window(r, true);
        draw_all(r);
        return status;
    }
    set_style(r, style);
    redraw_frame(r);
    return win_done;
}

int win_frame_role(int w, int role) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (role < 0 || role >= win_role_count) return win_bad_parameter;
    set_frame_look(r, 0, role);
    return win_done;
}

// A null text removes the title. The new list is allocated before the old one is freed, so the old
// title survives win_no_memory.
int win_title(int w, const char* text) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    uint16_t list = 0;
    if (text != nullptr) {
        std::size_t length = std::strlen(text);
        // With the two spaces around it the length must fit one byte: 253 + 2 = 255.
        if (length > 253) length = 253;
        list = heap_alloc(kernel.heap, static_cast<unsigned>(length + 6));
        if (list == 0) return win_no_memory;
        uint8_t* p = at(list);
        p[0] = 1;
        p[1] = static_cast<uint8_t>(length + 2);
        p[2] = ' ';
        std::memcpy(p + 3, text, length);
        p[3 + length] = ' ';
        p[4 + length] = 0;
        p[5 + length] = 0;
    }
    if (r->titles != 0) heap_free(kernel.heap, r->titles);
    r->titles = list;
    return win_done;
}
