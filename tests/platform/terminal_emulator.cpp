/*
 * Plays a byte stream into the grid: feed splits it into control bytes, CSI sequences and UTF-8
 * characters, and csi and put act on them through the shared cursor and pen. The state lasts
 * between calls, so output may come in several pieces, provided none ends inside a sequence or a
 * character. Trouble is noted in problems_ and parsing goes on, except that a sequence cut short
 * ends the call.
 */
#include "terminal_emulator.h"

#include <algorithm>
#include <sstream>

// Clips to the row, so a count past the edge is harmless: from column 78 of 80, a count of 5
// clears 78 and 79. Cleared cells take the pen's background but not its other attributes.
void TerminalEmulator::erase(int from, int to) {
    for (int c = std::max(from, 0); c < std::min(to, columns_); ++c) {
        EmulatedCell& cell = grid_[static_cast<std::size_t>(row_ * columns_ + c)];
        cell = EmulatedCell{};
        cell.bg = pen_.bg;
    }
}

void TerminalEmulator::put(char32_t c) {
    // The wrap is deferred: filling the last column leaves the cursor there, and only the next
    // character moves it down. A full row of 80 is therefore no problem; the 81st character is.
    if (pending_wrap_) {
        problems_.push_back("wrapped at the right edge");
        pending_wrap_ = false;
        column_ = 0;
        if (++row_ >= rows_) {
            problems_.push_back("scrolled");
            row_ = rows_ - 1;
        }
    }
    EmulatedCell cell = pen_;
    cell.glyph = c;
    grid_[static_cast<std::size_t>(row_ * columns_ + column_)] = cell;
    if (++column_ == columns_) {
        column_ = columns_ - 1;
        pending_wrap_ = true;
    }
}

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
                // -1 marks an omitted parameter: "5;;7" gives 5, -1, 7.
                p.push_back(number.empty() ? -1 : std::stoi(number));
                number.clear();
            } else {
                inter += ch;
            }
        }
        if (any || !p.empty()) p.push_back(number.empty() ? -1 : std::stoi(number));
    }
    // Omitted and zero parameters both take the fallback, so "H" and "0;0H" both go home.
    auto arg = [&](std::size_t i, int fallback) { return i < p.size() && p[i] > 0 ? p[i] : fallback; };
    // Cursor moves cancel a pending wrap; the colour, cursor style, X and J branches put it back.
    const bool wrap_before = pending_wrap_;
    pending_wrap_ = false;
    if (inter == "?") {
        if (p.size() == 1 && p[0] == 25 && (final == 'h' || final == 'l')) cursor_visible_ = final == 'h';
        else problems_.push_back("unknown private sequence " + params + final);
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
    // Parameters count from 1, the grid from 0: "6;11H" gives row 5, column 10.
    case 'H': row_ = arg(0, 1) - 1; column_ = arg(1, 1) - 1; break;
    case 'A': row_ -= arg(0, 1); break;
    case 'B': row_ += arg(0, 1); break;
    case 'C': column_ += arg(0, 1); break;
    case 'D': column_ -= arg(0, 1); break;
    case 'G': column_ = arg(0, 1) - 1; break;
    case 'd': row_ = arg(0, 1) - 1; break;
    case 'X': erase(column_, column_ + arg(0, 1)); pending_wrap_ = wrap_before; break;
    case 'K':
        if (arg(0, 0) != 0) problems_.push_back("EL other than 0");
        erase(column_, columns_);
        break;
    case 'J': {
        if (arg(0, 0) != 2) problems_.push_back("ED other than 2");
        // erase works on row_, so the loop borrows it; the cursor itself must not move.
        const int keep = row_;
        for (row_ = 0; row_ < rows_; ++row_) erase(0, columns_);
        row_ = keep;
        pending_wrap_ = wrap_before;
        break;
    }
    case 'm':
        if (p.empty()) p.push_back(0);
        for (int v : p) {
            // Catches -1 too: an omitted parameter resets the pen like 0.
            if (v <= 0) pen_ = EmulatedCell{};
            else if (v >= 30 && v <= 37) pen_.fg = v - 30;
            else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
            else if (v >= 40 && v <= 47) pen_.bg = v - 40;
            else if (v == 5) pen_.blink = true;
            else if (v == 25) pen_.blink = false;
            else if (v == 4) pen_.underline = true;
            else if (v == 24) pen_.underline = false;
            else problems_.push_back("unknown SGR " + std::to_string(v));
        }
        pending_wrap_ = wrap_before;
        break;
    default: problems_.push_back(std::string("unknown CSI final ") + final);
    }
    // One check after whichever move was made; the clamp keeps later grid indexes in range.
    if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
        problems_.push_back("cursor moved off the terminal");
        row_ = std::clamp(row_, 0, rows_ - 1);
        column_ = std::clamp(column_, 0, columns_ - 1);
    }
}

void TerminalEmulator::feed(const std::string& bytes) {
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        const unsigned char b = byte(i);
        if (b == 0x1b) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t j = i + 2;
                while (j < bytes.size() && (byte(j) < 0x40 || byte(j) > 0x7e)) ++j;
                if (j >= bytes.size()) {
                    problems_.push_back("sequence cut short");
                    return;
                }
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else {
                problems_.push_back("ESC without [");
                i += 2;
            }
        } else if (b == '\r') {
            column_ = 0;
            pending_wrap_ = false;
            ++i;
        } else if (b == '\n') {
            // LF keeps the column; only CR returns to column 0.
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
        } else if (b < 0x20) {
            problems_.push_back("control byte " + std::to_string(b));
            ++i;
        } else if (b < 0x80) {
            put(b);
            ++i;
        } else {
            // The lead byte gives the length, and each further byte adds six bits: E2 95 94 goes
            // 0x2, 0x95, 0x2554.
            const std::size_t n = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
            char32_t c = b & (n == 2 ? 0x1f : n == 3 ? 0x0f : 0x07);
            for (std::size_t k = 1; k < n && i + k < bytes.size(); ++k) c = (c << 6) | (byte(i + k) & 0x3f);
            put(c);
            i += n;
        }
    }
}
