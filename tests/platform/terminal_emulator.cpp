/*
 * Plays a terminal: it takes the bytes a renderer writes and works out the resulting cells, cursor
 * and attributes. feed splits the bytes into characters, control bytes and escape sequences;
 * characters go to put, which writes the pen into the grid, and control sequences go to csi, which
 * moves the cursor, erases or changes the pen. Scrolling, wrapping and unknown sequences are noted
 * in problems_ and the run goes on. They share pending_wrap_, the state after the last column is
 * filled. feed keeps no unfinished sequence between calls, so a sequence must arrive whole.
 */
#include "terminal_emulator.h"

#include <algorithm>
#include <sstream>

namespace {

// The VT100 line-drawing set, as far as the renderer uses it.
char32_t line_drawing(char32_t c) {
    // A character without an entry stays as it is, so ordinary text can pass through while the
    // graphics set is on.
    switch (c) {
    case 'j': return U'\u2518';
    case 'k': return U'\u2510';
    case 'l': return U'\u250C';
    case 'm': return U'\u2514';
    case 'n': return U'\u253C';
    case 'q': return U'\u2500';
    case 't': return U'\u251C';
    case 'u': return U'\u2524';
    case 'v': return U'\u2534';
    case 'w': return U'\u252C';
    case 'x': return U'\u2502';
    case 'a': return U'\u2592';
    case '0': return U'\u2588';
    default: return c;
    }
}

}  // namespace

// Clears the cells from from up to but not including to in the current row, cut to the row's
// width: from 78 to 83 on 80 columns clears 78 and 79. With bce_ set, cleared cells take the pen's
// background but none of its other attributes. row_ must be valid, as it is not checked here.
void TerminalEmulator::erase(int from, int to) {
    for (int c = std::max(from, 0); c < std::min(to, columns_); ++c) {
        EmulatedCell& cell = grid_[static_cast<std::size_t>(row_ * columns_ + c)];
        cell = EmulatedCell{};
        if (bce_) cell.bg = pen_.bg;
    }
}

// Writes one character at the cursor with the pen's attributes. A wrap left over from the last
// column is carried out first and noted as a problem. Past the last row the grid is not moved up:
// the cursor stays on the bottom row and overwrites it.
void TerminalEmulator::put(char32_t c) {
    if (pending_wrap_) {
        problems_.push_back("wrapped at the right edge");
        pending_wrap_ = false;
        column_ = 0;
        if (++row_ >= rows_) {
            problems_.push_back("scrolled");
            row_ = rows_ - 1;
        }
    }
    // Kept before translation, so a repeated character goes through the set in force at that time.
    last_ = c;
    if (shifted_ ? g1_graphics_ : g0_graphics_) c = line_drawing(c);
    EmulatedCell cell = pen_;
    cell.glyph = c;
    grid_[static_cast<std::size_t>(row_ * columns_ + column_)] = cell;
    // On 80 columns a character at 79 leaves the cursor at 79 with the wrap pending; the next row
    // is entered when another character comes.
    if (++column_ == columns_) {
        column_ = columns_ - 1;
        pending_wrap_ = true;
    }
}

// Splits the parameters into numbers and other characters, then acts on the final byte. "1;31"
// gives 1 and 31, ";5" gives -1 and 5, where -1 marks an omitted number, and "?25" gives 25 with
// "?" in inter. An empty text gives no numbers at all.
void TerminalEmulator::csi(const std::string& params, char final) {
    std::vector<int> p;
    std::string inter;
    {
        std::string number;
        bool any = false;
        for (char ch : params) {
            if (ch >= '0' && ch <= '9') {
                number += ch;
                any = true;
            } else if (ch == ';') {
                p.push_back(number.empty() ? -1 : std::stoi(number));
                number.clear();
            } else {
                inter += ch;
            }
        }
        if (any || !p.empty()) p.push_back(number.empty() ? -1 : std::stoi(number));
    }
    // Zero counts as omitted, so a move by 0 is a move by 1.
    auto arg = [&](std::size_t i, int fallback) { return i < p.size() && p[i] > 0 ? p[i] : fallback; };
    // Cursor moves cancel a pending wrap. Sequences that must leave it alone, such as colour
    // changes, put this saved value back.
    const bool wrap_before = pending_wrap_;
    pending_wrap_ = false;
    if (inter == "?") {
        pending_wrap_ = wrap_before;
        if (p.size() == 1 && p[0] == 25 && (final == 'h' || final == 'l')) cursor_visible_ = final == 'h';
        else if (p.size() == 1 && p[0] == 12 && (final == 'h' || final == 'l')) {}  // cursor blinking
        else if (p.size() <= 1 && final == 'c') {
            // The Linux console's cursor types: 0 default, 1 none, 2 underline, 8 a block.
            const int type = p.empty() ? 0 : p[0];
            // Translated to the numbers of the "q" sequence below, so both ways of setting a style
            // compare alike: 2 becomes 4, 8 becomes 2. Type 1 leaves the style as it was.
            if (type != 1) cursor_style_ = type == 2 ? 4 : type == 8 ? 2 : 0;
        } else problems_.push_back("unknown private sequence " + params + final);
        return;
    }
    if (inter == " " && final == 'q') {
        cursor_style_ = arg(0, 0);
        pending_wrap_ = wrap_before;
        return;
    }
    if (!inter.empty()) {
        problems_.push_back("unknown sequence " + params + final);
        return;
    }
    switch (final) {
    // Positions count from 1 in the sequence and from 0 here: "5;10" becomes row 4, column 9. The
    // moves may leave the grid; the check after the switch pulls them back.
    case 'H': row_ = arg(0, 1) - 1; column_ = arg(1, 1) - 1; break;
    case 'A': row_ -= arg(0, 1); break;
    case 'B': row_ += arg(0, 1); break;
    case 'C': column_ += arg(0, 1); break;
    case 'D': column_ -= arg(0, 1); break;
    case 'G': column_ = arg(0, 1) - 1; break;
    case 'd': row_ = arg(0, 1) - 1; break;
    case 'X': erase(column_, column_ + arg(0, 1)); pending_wrap_ = wrap_before; break;
    case 'b': {
        const int n = arg(0, 1);
        // Restored before the loop, because put has to see the wrap: a repeat after a full row
        // goes on in the next one.
        pending_wrap_ = wrap_before;
        for (int i = 0; i < n; ++i) put(last_);
        break;
    }
    case 'h': case 'l':
        if (p.size() == 1 && p[0] == 34) break;  // screen's cursor visibility
        problems_.push_back("unknown mode " + params + final);
        break;
    case 'K':
        if (arg(0, 0) != 0) problems_.push_back("EL other than 0");
        erase(column_, columns_);
        break;
    case 'J': {
        const int which = arg(0, 0);
        if (which != 0 && which != 2) problems_.push_back("ED other than 0 and 2");
        // erase works on row_, so row_ itself runs over the rows and is put back afterwards; the
        // cursor does not move.
        const int keep = row_;
        if (which == 0) erase(column_, columns_);
        for (row_ = which == 0 ? keep + 1 : 0; row_ < rows_; ++row_) erase(0, columns_);
        row_ = keep;
        pending_wrap_ = wrap_before;
        break;
    }
    case 'm':
        // No parameters at all mean a reset, like 0; an omitted one is -1 and resets as well.
        if (p.empty()) p.push_back(0);
        for (int v : p) {
            if (v <= 0) pen_ = EmulatedCell{};
            else if (v >= 30 && v <= 37) pen_.fg = v - 30;
            else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
            else if (v >= 40 && v <= 47) pen_.bg = v - 40;
            else if (v == 1) pen_.bold = true;
            else if (v == 5) pen_.blink = true;
            else if (v == 25) pen_.blink = false;
            else if (v == 4) pen_.underline = true;
            else if (v == 24) pen_.underline = false;
            else if (v == 7) pen_.reverse = true;
            else problems_.push_back("unknown SGR " + std::to_string(v));
        }
        pending_wrap_ = wrap_before;
        break;
    default: problems_.push_back(std::string("unknown CSI final ") + final);
    }
    // put and erase index the grid by row_ and column_ unchecked, so both must be back in range
    // here.
    if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
        problems_.push_back("cursor moved off the terminal");
        row_ = std::clamp(row_, 0, rows_ - 1);
        column_ = std::clamp(column_, 0, columns_ - 1);
    }
}

void TerminalEmulator::feed(const std::string& bytes) {
    std::size_t i = 0;
    // Unsigned, since bytes from 0x80 up would compare as negative where char is signed.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        const unsigned char b = byte(i);
        if (b == 0x1b) {
            const char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
            if (next == '[') {
                // The final byte is the first one from 0x40 to 0x7e. In ESC [ 1 ; 3 1 m it is at
                // 6, so four characters from 2 on are the parameters and reading goes on at 7.
                std::size_t j = i + 2;
                while (j < bytes.size() && (byte(j) < 0x40 || byte(j) > 0x7e)) ++j;
                if (j >= bytes.size()) {
                    problems_.push_back("sequence cut short");
                    return;
                }
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if ((next == '(' || next == ')') && i + 2 < bytes.size()) {
                (next == '(' ? g0_graphics_ : g1_graphics_) = bytes[i + 2] == '0';
                // The third byte picks the set: 0 is line drawing, and another one returns to
                // plain text.
                i += 3;
            } else if (next == 'M') {  // reverse index
                pending_wrap_ = false;
                if (--row_ < 0) {
                    problems_.push_back("scrolled by reverse index");
                    row_ = 0;
                }
                i += 2;
            } else {
                problems_.push_back("unknown escape");
                i += 2;
            }
        } else if (b == '\r') {
            column_ = 0;
            pending_wrap_ = false;
            ++i;
        } else if (b == '\n') {
            // The column stays: a line feed does not return to the left edge.
            pending_wrap_ = false;
            if (++row_ >= rows_) {
                problems_.push_back("scrolled by LF");
                row_ = rows_ - 1;
            }
            ++i;
        } else if (b == '\b') {
            pending_wrap_ = false;
            if (column_ > 0) --column_;
            ++i;
        } else if (b == 0x0e || b == 0x0f) {
            // 0x0e switches to G1 and 0x0f back to G0.
            shifted_ = b == 0x0e;
            ++i;
        } else if (b < 0x20) {
            problems_.push_back("control byte " + std::to_string(b));
            ++i;
        } else if (b < 0x80 || !utf8_) {
            put(b);
            ++i;
        } else {
            // The first byte gives the length, and each further byte adds six bits: E2 94 82 gives
            // 0x2, 0x94, then 0x2502.
            const std::size_t n = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
            char32_t c = b & (n == 2 ? 0x1f : n == 3 ? 0x0f : 0x07);
            for (std::size_t k = 1; k < n && i + k < bytes.size(); ++k) c = (c << 6) | (byte(i + k) & 0x3f);
            put(c);
            i += n;
        }
    }
}
