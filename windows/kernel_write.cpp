// Writing text into a window: glyphs, control characters and the escape-sequence machine.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/detail/kernel_state.h"

namespace windows::detail {
namespace {

constexpr uint8_t esc = 0x1B;

// An attribute of 0 means that none is set, and the colour of the role selected in state applies
// instead.
uint8_t blank_attribute(const WindowRecord* r) {
    return r->attribute != 0 ? r->attribute : r->roles[r->state & st_role_mask];
}

// Scrolls the buffer up one row: the top row is blanked and becomes the bottom row. No cells
// move; the buffer is circular in rows.
void scroll_up(WindowRecord* r) {
    const uint8_t attribute = blank_attribute(r);
    for (int c = 0; c < r->columns; ++c) {
        uint8_t* p = cell(r, 0, c);
        p[0] = ' ';
        p[1] = attribute;
    }
    // Moving top_row turns the blanked row into the last one; in a 25-row window it runs from 24
    // back to 0. With a single row the blanking is the whole scroll.
    if (r->rows > 1) r->top_row = static_cast<uint8_t>((r->top_row + 1) % r->rows);
    // Each row now shows what the row below it held, so marking only the blanked row would leave
    // the others stale.
    mark_all_rows(r);
}

// Needs a cursor inside the buffer; both callers check that first. With attribute 0 only the
// character changes and the cell keeps the colour it had.
void store(WindowRecord* r, uint8_t character) {
    uint8_t* p = cell(r, r->cursor_row, r->cursor_column);
    p[0] = character;
    if (r->attribute != 0) p[1] = r->attribute;
    mark_row(r, r->cursor_row, 1);
}

// Places one glyph at the cursor and advances it; false (write stops) when the cursor lies
// outside the buffer.
bool place_glyph(WindowRecord* r, uint8_t character) {
    if (r->cursor_row >= r->rows || r->cursor_column >= r->columns) return false;
    store(r, character);
    // At the last column without win_opt_wrap the cursor stays, so in an 80-column window the 81st
    // glyph of a row replaces the 80th. With it the cursor goes to the next row, and from the
    // bottom row either back to row 0 (win_opt_corner_wrap) or onto a freshly scrolled row.
    if (r->cursor_column + 1 < r->columns) {
        ++r->cursor_column;
    } else if ((r->options & win_opt_wrap) != 0) {
        r->cursor_column = 0;
        if (r->cursor_row + 1 < r->rows) ++r->cursor_row;
        else if ((r->options & win_opt_corner_wrap) != 0) r->cursor_row = 0;
        else scroll_up(r);
    }
    return true;
}

// Keeps the column, so text needs "\r\n" to start at the left edge. At the bottom it scrolls even
// when win_opt_corner_wrap is set.
void line_feed(WindowRecord* r) {
    if (r->cursor_row + 1 < r->rows) ++r->cursor_row;
    else scroll_up(r);
}

// Takes int so that negative or large positions are caught before they are narrowed to the
// record's byte fields.
bool inside(const WindowRecord* r, int row, int column) {
    return row >= 0 && row < r->rows && column >= 0 && column < r->columns;
}

// Erased cells take the colour of role 2, whatever role or attribute is current.
void erase(WindowRecord* r, int area) {
    fill_run(r, area, 0, ' ', r->roles[2], true, true);
}

// Works on a PC text attribute: foreground in the low four bits with 0x08 for bright, background
// in 0x70, blink in 0x80. The tables reorder the ANSI colours, where 1 is red and 4 is blue, into
// PC bits, where red is 4 and blue is 1. Codes 30 to 37 replace the whole low half, so order
// matters: from 0x07, "1;31" ends at 0x04 but "31;1" at 0x0C.
uint8_t apply_sgr(uint8_t a, int value) {
    static constexpr uint8_t foreground[8] = {0x00, 0x04, 0x02, 0x0E, 0x01, 0x05, 0x03, 0x07};
    static constexpr uint8_t background[8] = {0x00, 0x40, 0x20, 0x60, 0x10, 0x50, 0x30, 0x70};
    switch (value) {
        case 0: return 0x07;
        case 1: return static_cast<uint8_t>(a | 0x08);
        // Foreground 1 is what a monochrome adapter underlines; bright and blink survive, the
        // background is cleared.
        case 4: return static_cast<uint8_t>((a & 0x89) | 0x01);
        case 5: return static_cast<uint8_t>(a | 0x80);
        case 7: return static_cast<uint8_t>((a & 0xF8) | 0x70);
        case 8: return 0x10;
        default: break;
    }
    if (value >= 30 && value <= 37) return static_cast<uint8_t>((a & 0xF0) | foreground[value - 30]);
    if (value >= 40 && value <= 47) return static_cast<uint8_t>((a & 0x8F) | background[value - 40]);
    return a;
}

// strchr also finds the terminating zero of its string, so byte 0 has to be ruled out first.
bool is_final(uint8_t b) { return b != 0 && std::strchr("HfABCDJKmsuhnR", b) != nullptr; }

// A final letter with the parameters of the last parameter sequence.
void act(WindowRecord* r, uint8_t final) {
    const int n = r->esc_count;
    const uint8_t* p = r->esc_params;
    switch (final) {
        case 'H':
        case 'f': {
            // Parameters count from 1, and a missing or zero one means the first row or column:
            // "5;10" goes to row 4, column 9. A target outside the buffer leaves the cursor where
            // it was, unlike the relative moves below, which stop at the edge.
            if (n > 2) return;
            const int row = n >= 1 && p[0] != 0 ? p[0] - 1 : 0;
            const int column = n >= 2 && p[1] != 0 ? p[1] - 1 : 0;
            if (inside(r, row, column)) {
                r->cursor_row = static_cast<uint8_t>(row);
                r->cursor_column = static_cast<uint8_t>(column);
            }
            return;
        }
        case 'A':
        case 'B':
        case 'C':
        case 'D': {
            if (n >= 2) return;
            // No parameter moves by one, but an explicit 0 moves nothing.
            const int k = n == 0 ? 1 : p[0];
            if (k == 0) return;
            int row = r->cursor_row, column = r->cursor_column;
            if (final == 'A') row = row - k < 0 ? 0 : row - k;
            if (final == 'B') row = row + k >= r->rows ? r->rows - 1 : row + k;
            if (final == 'C') column = column + k >= r->columns ? r->columns - 1 : column + k;
            if (final == 'D') column = column - k < 0 ? 0 : column - k;
            r->cursor_row = static_cast<uint8_t>(row);
            r->cursor_column = static_cast<uint8_t>(column);
            return;
        }
        case 'J':
        case 'K': {
            if (n >= 2) return;
            const int v = n == 0 ? 0 : p[0];
            if (final == 'J') {
                // For J, 0 erases to the end, 1 from the start and 2 everything; larger values are
                // ignored. K does the same within the row, and takes both 2 and 3 as the whole
                // row.
                if (v <= 2) erase(r, v == 0 ? win_area_to_end : v == 1 ? win_area_from_start : win_area_all);
            } else if (v <= 3) {
                erase(r, v == 0 ? win_area_to_row_end : v == 1 ? win_area_from_row_start : win_area_row);
            }
            return;
        }
        case 'm': {
            uint8_t a = r->attribute;
            if (n == 0) a = apply_sgr(a, 0);
            // esc_params holds four values, while n may be larger because further parameters are
            // still counted.
            for (int i = 0; i < n && i < 4; ++i) a = apply_sgr(a, p[i]);
            r->attribute = a;
            // Drops the selected role back to 0, so a later ESC ! , which clears the attribute,
            // leaves role 0 in force.
            r->state &= static_cast<uint16_t>(~st_role_mask);
            return;
        }
        case 's':
            r->saved_row = r->cursor_row;
            r->saved_column = r->cursor_column;
            return;
        case 'u':
            if (inside(r, r->saved_row, r->saved_column)) {
                r->cursor_row = r->saved_row;
                r->cursor_column = r->saved_column;
            }
            return;
        case 'h': {
            const int mode = n == 0 ? 0 : p[0];
            // Windows are refitted only if the mode was really set; a refused mode changes nothing
            // here.
            if (set_video_mode(mode, false) == win_done) refit_all_after_mode_change();
            return;
        }
        default:  // 'n', 'R': ignored
            return;
    }
}

// One byte through the escape machine; false when writing must stop.
bool feed(WindowRecord* r, uint8_t b) {
    // The state is kept in the window record, so a sequence may begin in one write and finish in
    // the next, and sequences in different windows do not mix.
    switch (r->esc_state) {
        case esc_after_esc:
            // Back to normal first, so a byte that starts nothing known is swallowed and ends the
            // sequence.
            r->esc_state = esc_normal;
            if (b == '[') {
                r->esc_state = esc_parameters;
                std::memset(r->esc_params, 0, sizeof r->esc_params);
                r->esc_index = 0;
                r->digit_seen = 0;
            } else if (b == '!') {
                r->attribute = 0;
            } else if (b == '@' || b == '=') {
                r->esc_state = esc_fixed_bytes;
                r->esc_kind = b;
                r->esc_index = 0;
            } else if (b == esc) {
                // ESC twice shows the ESC character itself as a glyph.
                return place_glyph(r, b);
            } else if (is_final(b)) {
                // A final letter straight after ESC, without "[", reuses the parameters still held
                // from the last sequence: after ESC [5A, ESC B moves down 5.
                act(r, b);
            }
            return true;
        case esc_fixed_bytes:
            if (r->esc_kind == '@') {
                // The role is the byte less 32, modulo 16: a space gives 0, "1" (49) gives 17 % 16
                // = 1. Adding 16 keeps the result positive for bytes below 32: 10 gives -22, then
                // -6, then 10.
                const int role = ((b - 32) % 16 + 16) % 16;
                r->state = static_cast<uint16_t>((r->state & ~st_role_mask) | role);
                r->attribute = r->roles[role];
                r->esc_state = esc_normal;
            } else if (r->esc_index == 0) {
                r->esc_fixed = b;
                r->esc_index = 1;
            } else {
                // Both bytes carry an offset of 32 and count from 0, unlike those of H: "%" (37)
                // and "*" (42) mean row 5, column 10.
                const int row = r->esc_fixed - 32, column = b - 32;
                if (inside(r, row, column)) {
                    r->cursor_row = static_cast<uint8_t>(row);
                    r->cursor_column = static_cast<uint8_t>(column);
                }
                r->esc_state = esc_normal;
            }
            return true;
        case esc_parameters:
            if (b >= '0' && b <= '9') {
                // Digits of a fifth or later parameter are dropped, though esc_index goes on
                // counting them.
                if (r->esc_index < 4)
                    r->esc_params[r->esc_index] =
                        static_cast<uint8_t>(r->esc_params[r->esc_index] * 10 + (b - '0'));
                r->digit_seen = 1;
            } else if (b == ';') {
                if (r->esc_index < 255) ++r->esc_index;
            } else {
                // One more than the number of semicolons, or 0 when there was neither digit nor
                // semicolon: "m" gives 0, "5m" gives 1, ";5H" gives 2 with the first value 0.
                r->esc_count = r->digit_seen != 0 || r->esc_index > 0
                                   ? static_cast<uint8_t>(r->esc_index < 255 ? r->esc_index + 1 : 255)
                                   : 0;
                // Any byte that is not a digit or semicolon ends the sequence, and one that is no
                // final letter is swallowed. After ESC [? the "25h" of a longer sequence therefore
                // prints as text.
                r->esc_state = esc_normal;
                if (is_final(b)) act(r, b);
            }
            return true;
        default:
            break;
    }
    switch (b) {
        case esc: r->esc_state = esc_after_esc; return true;
        case '\r': r->cursor_column = 0; return true;
        case '\n': line_feed(r); return true;
        case '\b':
            // Backspace also blanks the cell it moves to, and it does not go back from column 0 to
            // the row above.
            if (r->cursor_column > 0 && r->cursor_column <= r->columns && r->cursor_row < r->rows) {
                --r->cursor_column;
                store(r, ' ');
            }
            return true;
        case '\t': {
            // Tab stops lie every 8 columns and no cell is written on the way: from column 8 the
            // next is 16, cut to 9 in a 10-column window.
            int column = (r->cursor_column / 8 + 1) * 8;
            if (column >= r->columns) column = r->columns - 1;
            r->cursor_column = static_cast<uint8_t>(column);
            return true;
        }
        default: return place_glyph(r, b);
    }
}

}  // namespace

// A count of 0 writes up to the terminator; a larger one writes exactly that many bytes, the
// terminator among them if it occurs. A write that stops early because the cursor is outside the
// buffer is not reported: the status comes from showing the window alone.
int write_text(WindowRecord* r, int options, char terminator, int count, int row, int column,
               const char* text) {
    if (text == nullptr || count < 0) return win_bad_parameter;
    int status = win_done;
    bool showed = false;
    if ((options & win_write_show) != 0 && !shown(r)) {
        status = show_window(r, true);
        showed = true;
    }
    if ((options & win_write_clear) != 0) {
        // Clearing homes the cursor, so it has to come before the requested position is applied. A
        // position outside the buffer is ignored and the text goes to the current cursor.
        fill_run(r, win_area_all, 0, ' ', 0, true, false);
        r->cursor_row = r->cursor_column = 0;
    }
    if ((options & win_write_at) != 0 && inside(r, row, column)) {
        r->cursor_row = static_cast<uint8_t>(row);
        r->cursor_column = static_cast<uint8_t>(column);
    }
    // Taken after clearing and positioning, so that only movement by the text itself counts.
    // top_row is needed as well: a line feed on the bottom row scrolls and leaves cursor_row
    // unchanged.
    const int start_row = r->cursor_row, start_top = r->top_row;
    const bool raw = (options & win_write_raw) != 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const auto end = static_cast<uint8_t>(terminator);
    for (int i = 0; count == 0 ? bytes[i] != end : i < count; ++i) {
        if (!(raw ? place_glyph(r, bytes[i]) : feed(r, bytes[i]))) break;
    }
    // The text is in the buffer by now; showing it is left to a later redraw.
    if ((options & win_write_no_redraw) != 0) return status;
    if (showed) {
        draw_from(r);
        return status;
    }
    // With row-wise redraw the window is drawn only once a write completes a row.
    if ((r->options & win_opt_row_redraw) != 0 && r->cursor_row == start_row && r->top_row == start_top)
        return status;
    redraw_after_change(r);
    return status;
}

}  // namespace windows::detail

using namespace windows::detail;

int win_write(int w, int options, char terminator, int count, int row, int column, const char* text) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    // Accepts only combinations of the five lowest option bits.
    if (options < 0 || options > 0x1F) return win_bad_parameter;
    return write_text(r, options, terminator, count, row, column, text);
}

int win_puts(int w, const char* text) { return win_write(w, 0, 0, 0, 0, 0, text); }
// Raw text bypasses the escape machine, so control characters and ESC appear as glyphs.
int win_puts_raw(int w, const char* text) { return win_write(w, win_write_raw, 0, 0, 0, 0, text); }
int win_clear_puts(int w, const char* text) { return win_write(w, win_write_clear, 0, 0, 0, 0, text); }
int win_puts_at(int w, int row, int column, const char* text) {
    return win_write(w, win_write_at, 0, 0, row, column, text);
}

int win_printf(int w, const char* format, ...) {
    if (format == nullptr) return win_bad_parameter;
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; a second pass for long text needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(again);
        return win_bad_parameter;
    }
    // length leaves out the terminating zero, so 511 characters still fit in small and 512 do not.
    if (static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else {
        // One extra place for the zero vsnprintf writes, cut off again afterwards.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    int status = win_done;
    // An empty result still goes through win_puts, so a bad window is reported as for other text.
    if (text.empty()) return win_puts(w, "");
    // Writes pieces of at most 255 characters: 600 become 255, 255 and 90. An escape sequence cut
    // between two pieces carries on, because its state stays in the window record.
    for (std::size_t at_ = 0; at_ < text.size(); at_ += 255) {
        const std::string piece = text.substr(at_, 255);
        status = win_puts(w, piece.c_str());
        // Only these two statuses stop the loop; another one is replaced by that of the next
        // piece.
        if (status == win_not_initialised || status == win_no_window) break;
    }
    return status;
}
