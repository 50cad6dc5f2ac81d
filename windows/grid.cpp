/*
 * Moves a cursor around a grid of text held in a window and edits that text in place. The window
 * itself keeps the cursor: an operation takes a fresh snapshot, works out the new row and column,
 * and hands them to grid_sync, which also moves the linked slots. Scrolling is a by-product,
 * because a following window shifts its view until the cursor is inside. The editor writes changes
 * straight to the window, so Esc ends it without undoing anything.
 */
#include "windows/grid.h"

#include <algorithm>
#include <string>

#include "platform/keyboard.h"
#include "windows/keys.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace windows {

const char grid_edit_help[] =
    "To Move:Use Cursor Keys     Type:Edit     [Alt][P]:Print Codes      [Esc]:Exit";

namespace {

namespace sc = platform::scan;
constexpr int alt_p = 25;

// A snapshot of the window's size, cursor and view. It goes stale once the cursor moves, so it
// must be read again after a move.
struct Grid {
    int window = -1;
    int rows = 0, columns = 0;
    int row = 0, column = 0;
    int origin_row = 0;
    int view_rows = 0;
};

Grid grid_state(int slot) {
    Grid g;
    g.window = slot_window(slot);
    int options = 0, screen_row = 0, screen_column = 0, origin_column = 0, view_columns = 0;
    if (win_get_state(g.window, g.rows, g.columns, g.row, g.column, options) != win_done) g.window = -1;
    win_get_place(g.window, screen_row, screen_column, g.origin_row, origin_column, g.view_rows,
                  view_columns);
    if (g.view_rows <= 0 || g.view_rows > g.rows) g.view_rows = g.rows;
    return g;
}

std::string row_text(const Grid& g, int row) {
    std::string text(static_cast<std::size_t>(g.columns), ' ');
    win_read_row(g.window, row, text.data());
    return text;
}

// Writes text over a row from column on, as glyphs, without moving the view.
void row_rewrite(const Grid& g, int row, int column, const std::string& text) {
    win_follow_off(g.window);
    win_write(g.window, win_write_at | win_write_raw, 0, static_cast<int>(text.size()), row, column,
              text.c_str());
    win_follow_on(g.window);
}

int previous_word(const std::string& text, int column) {
    // For "ab  cd", column 5 leads to 4, the start of the same word, and column 4 skips the blanks
    // and leads to 0. From column 0 the search starts at -1, skips both loops and returns 0.
    int c = column - 1;
    while (c > 0 && text[static_cast<std::size_t>(c)] == ' ') --c;
    while (c > 0 && text[static_cast<std::size_t>(c - 1)] != ' ') --c;
    return std::max(c, 0);
}

int next_word(const std::string& text, int column) {
    const int last = static_cast<int>(text.size()) - 1;
    int c = column;
    while (c <= last && text[static_cast<std::size_t>(c)] != ' ') ++c;
    while (c <= last && text[static_cast<std::size_t>(c)] == ' ') ++c;
    // With "ab  cd", column 0 leads to 4. From 4 the scan runs off the end at 6 and is cut back to
    // 5, the last column.
    return std::min(c, last);
}

}  // namespace

void grid_sync(int slot, int row, int column) {
    if (slot < 0 || slot >= slot_count) return;
    win_goto(slot_window(slot), row, column);
    const Slot& s = slot_table[slot];
    for (int i = 0; i < slot_links && s.linked[i] != -1; ++i) {
        int w = slot_window(s.linked[i]);
        int rows = 0, columns = 0, r = 0, c = 0, options = 0;
        if (win_get_state(w, rows, columns, r, c, options) != win_done) continue;
        if (s.follow_row[i] != 0) r = row;
        if (s.follow_column[i] != 0) c = column;
        // win_goto refuses the whole position if either part is outside the window, so a linked
        // window that is too small keeps its cursor where it was.
        win_goto(w, r, c);
    }
}

int grid_move(int slot, int scan, int wrap) {
    Grid g = grid_state(slot);
    if (g.window < 0) return scan;
    const int last_row = g.rows - 1, last_column = g.columns - 1;
    const bool wraps = wrap == grid_wrap_rows || wrap == grid_wrap_all;
    int row = g.row, column = g.column;
    switch (scan) {
    case sc::home: column = 0; break;
    case sc::up:
        if (--row < 0) {
            if (wrap == grid_wrap_all) {
                row = last_row;
            } else {
                sound_edge();
                row = 0;
            }
        }
        break;
    case sc::down:
        if (++row > last_row) {
            if (wrap == grid_wrap_all) {
                row = 0;
            } else {
                sound_edge();
                row = last_row;
            }
        }
        break;
    case sc::left:
        if (--column < 0) {
            if (wraps) {
                column = last_column;
                // At the top this stays on row 0, so Left from (0, 0) goes to the end of that same
                // row.
                row = std::max(row - 1, 0);
            } else {
                sound_edge();
                column = 0;
            }
        }
        break;
    case sc::right:
        if (++column > last_column) {
            if (wraps) {
                column = 0;
                row = std::min(row + 1, last_row);
            } else {
                sound_edge();
                column = last_column;
            }
        }
        break;
    case sc::end: {
        const std::string text = row_text(g, row);
        std::size_t end = text.find_last_not_of(' ');
        column = end == std::string::npos ? last_column : std::min(static_cast<int>(end) + 1, last_column);
        break;
    }
    case sc::ctrl_left: column = previous_word(row_text(g, row), column); break;
    case sc::ctrl_right: column = next_word(row_text(g, row), column); break;
    // grid_page places the cursor itself; going on to the sync below would put it back on its old
    // row.
    case sc::page_up: grid_page(slot, 0, 2); return scan;
    case sc::page_down: grid_page(slot, 1, 2); return scan;
    case sc::ctrl_home: row = column = 0; break;
    case sc::ctrl_end:
        row = last_row;
        if (wraps) column = 0;
        break;
    case sc::ctrl_page_up: row = g.origin_row; break;
    case sc::ctrl_page_down: row = std::min(g.origin_row + g.view_rows - 1, last_row); break;
    default: sound_wrong_key(); return scan;
    }
    grid_sync(slot, row, column);
    return scan;
}

void grid_page(int slot, int direction, int divisor) {
    Grid g = grid_state(slot);
    if (g.window < 0 || divisor <= 0) return;
    const int last_row = g.rows - 1;
    const bool down = direction != 0;
    if ((!down && g.origin_row == 0) || (down && g.origin_row + g.view_rows - 1 >= last_row)) {
        sound_edge();
        return;
    }
    const int offset = g.row - g.origin_row;
    const int step = g.view_rows / divisor;
    // The cursor goes where the view has to follow it, then back to its offset in the new view.
    const int lead = down ? std::min(g.origin_row + step + g.view_rows - 1, last_row)
                          : std::max(g.origin_row - step, 0);
    // With 100 rows, 20 in view, origin 0, the cursor on row 5 and divisor 2, the step is 10 and
    // lead is 29, so the view moves to origin 10. The second sync puts the cursor on row 15,
    // already in view, so nothing scrolls again. This relies on win_goto redrawing a window that
    // follows its cursor.
    grid_sync(slot, lead, g.column);
    int origin = down ? std::min(g.origin_row + step, g.rows - g.view_rows) : std::max(g.origin_row - step, 0);
    grid_sync(slot, std::min(origin + offset, last_row), g.column);
}

int grid_edit(int slot, const char* heading, GridPrint print) {
    const int w = slot_window(slot);
    if (w < 0) return 0;
    bool insert = false;
    bool modified = false;
    const auto cursor_shape = [&] { return insert ? win_cursor_block : win_cursor_underline; };
    win_cursor_type(w, win_cursor_underline);
    grid_sync(slot, 0, grid_left_margin);

    for (;;) {
        Grid g = grid_state(slot);
        const int last_row = g.rows - 1, last_column = g.columns - 1;
        int row = g.row, column = g.column;
        int c = get_key();
        if (c == key::esc) return modified ? 1 : 0;
        if (c == 0) {
            const int scan = get_key();
            if (scan == sc::del) {
                modified = true;
                std::string text = row_text(g, row);
                // The tail moves left one cell and a blank fills the end of the row. On the last
                // column substr gets an index equal to the size, which is allowed and yields an
                // empty string.
                row_rewrite(g, row, column, text.substr(static_cast<std::size_t>(column) + 1) + ' ');
            } else if (scan == sc::insert) {
                insert = !insert;
                win_cursor_type(w, cursor_shape());
            } else if (scan == alt_p) {
                if (print != nullptr) print(slot, heading);
                help_line(grid_edit_help);
            } else {
                // Hidden because grid_move can pass through places where the cursor should not
                // show, such as the label or the lead row of a page scroll.
                win_cursor_type(w, win_cursor_hidden);
                grid_move(slot, scan, grid_wrap_rows);
                g = grid_state(slot);
                row = g.row;
                // Home gives column 0 and Left from 18 gives 17; both end at 18.
                column = std::max(g.column, grid_left_margin);
                win_cursor_type(w, cursor_shape());
            }
        } else if (c == key::enter) {
            row = std::min(row + 1, last_row);
            grid_sync(slot, row, 0);  // brings the label into view
            column = grid_left_margin;
        } else if (c == key::tab) {
            // Tab adds 8 to the current column instead of using fixed stops. With 80 columns, 74
            // becomes 82, which is past 79, so the cursor goes to column 18 of the next row.
            column += 8;
            if (column > last_column) {
                grid_sync(slot, row, 0);
                row = std::min(row + 1, last_row);
                column = grid_left_margin;
            }
        } else if (c == key::backspace) {
            if (column > grid_left_margin) {
                modified = true;
                --column;
                std::string text = row_text(g, row);
                // Insert mode closes the gap; overwrite mode blanks the one cell and leaves the
                // rest in place.
                if (insert)
                    row_rewrite(g, row, column, text.substr(static_cast<std::size_t>(column) + 1) + ' ');
                else
                    row_rewrite(g, row, column, " ");
            }
        } else if (c >= key::space) {
            // Printable characters and the glyphs above 127; other control keys mean nothing here.
            modified = true;
            const std::string typed(1, static_cast<char>(c));
            if (insert) {
                std::string text = row_text(g, row);
                // The last character of the row drops off to keep the length. With 80 columns and
                // the cursor at 20, the typed character and the 59 cells from 20 to 78 fill
                // columns 20 to 79.
                row_rewrite(g, row, column,
                            typed + text.substr(static_cast<std::size_t>(column),
                                                static_cast<std::size_t>(last_column - column)));
            } else {
                row_rewrite(g, row, column, typed);
            }
            if (column < last_column) ++column;
        } else {
            sound_wrong_key();
        }
        grid_sync(slot, row, column);
    }
}

}  // namespace windows
