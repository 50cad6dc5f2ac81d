// Pop-up windows: one cell buffer swapped with the screen rectangle the window covers.
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "screen/popup.h"
#include "screen/screen.h"

namespace screen {

namespace {

// Two bytes a cell: a window of 10 rows and 40 columns takes 800.
std::size_t cell_bytes(const Window* w) {
    return static_cast<std::size_t>(w->rows) * static_cast<std::size_t>(w->columns) * 2;
}

// Cells lie row after row, so in a window 10 columns wide row 2, column 3 has its character at
// byte 46 and its attribute at 47. Nothing is checked here; callers keep row and column inside the
// window.
void store_cell(Window* w, int row, int column, int character, int attribute) {
    std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(w->columns) + static_cast<std::size_t>(column)) * 2;
    w->cells[at] = static_cast<uint8_t>(character);
    w->cells[at + 1] = static_cast<uint8_t>(attribute);
}

void draw_frame(Window* w) {
    static const int single_line[6] = {218, 191, 192, 217, 196, 179};
    static const int double_line[6] = {201, 187, 200, 188, 205, 186};
    static const int blank[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    // Entries 0 to 3 are the corners (top left, top right, bottom left, bottom right), 4 the
    // horizontal edge and 5 the vertical one. A style other than 1 or 2 falls to blanks.
    const int* ch = w->frame_style == 1 ? single_line : w->frame_style == 2 ? double_line : blank;
    int last_row = w->rows - 1, last_column = w->columns - 1;
    for (int c = 1; c < last_column; ++c) {
        store_cell(w, 0, c, ch[4], w->attribute);
        store_cell(w, last_row, c, ch[4], w->attribute);
    }
    for (int r = 1; r < last_row; ++r) {
        store_cell(w, r, 0, ch[5], w->attribute);
        store_cell(w, r, last_column, ch[5], w->attribute);
    }
    // Written after the edges, whose loops leave the corners out. In a one-row window the top and
    // bottom corners share cells and the bottom ones, written last, remain.
    store_cell(w, 0, 0, ch[0], w->attribute);
    store_cell(w, 0, last_column, ch[1], w->attribute);
    store_cell(w, last_row, 0, ch[2], w->attribute);
    store_cell(w, last_row, last_column, ch[3], w->attribute);
}

// Exchanges the window's cells with the screen rectangle at its position.
bool swap_with_screen(Window* w) {
    // The rectangle's end is inclusive, hence the - 1: 4 rows from top 5 cover screen rows 5 to 8.
    return screen_swap_rect(w->top, w->left, w->top + w->rows - 1, w->left + w->columns - 1, w->cells);
}

}  // namespace

Window* popup_create(int rows, int columns, int frame_style, int attribute, const char* title,
                     int title_attribute) {
    if (rows <= 0 || columns <= 0) return nullptr;
    void* record = platform::memory_allocate(sizeof(Window));
    if (record == nullptr) return nullptr;
    auto* w = new (record) Window;
    w->rows = rows;
    w->columns = columns;
    // cell_bytes reads rows and columns from the record, so both must be set before this.
    w->cells = static_cast<uint8_t*>(platform::memory_allocate(cell_bytes(w)));
    if (w->cells == nullptr) {
        platform::memory_release(record);
        return nullptr;
    }
    w->frame_style = frame_style;
    w->attribute = static_cast<uint8_t>(attribute);
    w->title_attribute = static_cast<uint8_t>(title_attribute);
    if (title != nullptr) {
        std::size_t n = std::strlen(title);
        // The cap of 34 leaves the last of the array's 35 bytes for the terminator.
        if (n > popup_title_max) n = popup_title_max;
        std::memcpy(w->title, title, n);
        w->title[n] = '\0';
    }

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) store_cell(w, r, c, ' ', attribute);
    draw_frame(w);

    if (w->title[0] != '\0') {
        std::string text = w->title;
        // popup_print cuts once more, as the title starts at column 2: in a window 20 columns wide
        // the text is cut to 18 here, then to 17 there, filling columns 2 to 18.
        if (columns - 2 < static_cast<int>(text.size())) text.resize(columns > 2 ? static_cast<std::size_t>(columns - 2) : 0);
        popup_print(w, 0, 2, text, title_attribute);
    }
    return w;
}

void popup_print(Window* w, int row, int column, const std::string& text, int attribute) {
    if (w == nullptr || row < 0 || row >= w->rows) return;
    // The cells of a shown window belong to the covered screen, so its text has to go to the
    // screen itself, at the window's position plus the relative one.
    if (w->shown) {
        put_text(w->top + row, w->left + column, text, attribute);
        return;
    }
    if (column < 0) return;
    // The last column is kept for the frame: 20 columns and a start at 15 leave room for 4
    // characters, in 15 to 18. A start beyond that gives zero or less and nothing is stored.
    long n = static_cast<long>(w->columns) - 1 - column;
    if (n > static_cast<long>(text.size())) n = static_cast<long>(text.size());
    for (long i = 0; i < n; ++i)
        store_cell(w, row, column + static_cast<int>(i), static_cast<unsigned char>(text[static_cast<std::size_t>(i)]), attribute);
}

// Unlike popup_print this can reach the last column, and it checks the column for a shown window
// too.
void popup_put_char(Window* w, int character, int row, int column, int attribute) {
    if (w == nullptr || row < 0 || row >= w->rows || column < 0 || column >= w->columns) return;
    if (w->shown)
        put_char(character, w->top + row, w->left + column, attribute);
    else
        store_cell(w, row, column, character, attribute);
}

int popup_show(Window* w, int top, int left) {
    if (w == nullptr) return 1;
    if (w->shown) return 0;
    // The swap takes its rectangle from the record, so the new position is stored first and the
    // old one put back if the swap fails.
    int old_top = w->top, old_left = w->left;
    if (top >= 0) w->top = top;
    if (left >= 0) w->left = left;
    if (!swap_with_screen(w)) {
        w->top = old_top;
        w->left = old_left;
        return 1;
    }
    w->shown = true;
    return 0;
}

int popup_hide(Window* w) {
    if (w == nullptr) return 1;
    if (!w->shown) return 0;
    // The swap also brings the window's current screen image back into cells, so what was printed
    // while it was shown is there at the next popup_show.
    if (!swap_with_screen(w)) return 1;
    w->shown = false;
    return 0;
}

// Hide a shown window first, as PopupWindow does: cells then holds the only saved copy of what it
// covers.
void popup_free(Window* w) {
    if (w == nullptr) return;
    platform::memory_release(w->cells);
    w->~Window();
    platform::memory_release(w);
}

void popup_scroll(Window* w, int lines, int attribute, int top, int left, int bottom, int right,
                  int direction) {
    if (w == nullptr || !w->shown) return;
    // The corners are shifted by the window's position but not checked against its size.
    scroll_region(lines, attribute, w->top + top, w->left + left, w->top + bottom, w->left + right, direction);
}

void popup_print_list(Window* w, const WindowLabel* labels) {
    if (labels == nullptr) return;
    for (const WindowLabel* l = labels; l->text != nullptr; ++l)
        popup_print(w, l->row, l->column, l->text, screen_colour(l->role));
}

}  // namespace screen
