/*
 * Converts escape codes between their byte form and lines of editable text. codes_to_text builds a
 * line from a label and code_tokens, and codes_to_window writes the lines once their lengths are
 * checked. On the way back window_to_codes collects the rows, text_to_codes finds the code by its
 * label, and row_to_code reads the tokens. Writer and reader must agree on columns and quoting, or
 * a load followed by a save would change codes.
 */
#include "drivers_utility/escape_text.h"

#include <cstring>

#include "windows/win_kernel.h"

namespace drivers_utility {

namespace pf = printer_files;

// Each number from 0 to 60 must appear once: a code without a line would be emptied by
// text_to_codes and not filled again.
const std::array<int, pf::escape_code_count> escape_display_order = {
    0,  1,  4,  5,  2,  3,  17, 18, 13, 14, 15, 16, 6,  7,  19, 20, 21, 22, 23, 24, 50,
    51, 30, 49, 53, 9,  10, 11, 12, 34, 35, 36, 37, 25, 26, 56, 27, 32, 33, 8,  28, 29,
    31, 48, 52, 54, 55, 38, 43, 40, 41, 42, 45, 46, 47, 57, 58, 59, 60, 39, 44,
};

namespace {

constexpr char double_quote = '"';
constexpr char single_quote = '\'';

bool printable(uint8_t b) { return b >= 32 && b <= 126; }

// strnlen stops at label_size, so a label without a closing zero is read within its array. The
// result is padded or cut to 16 characters; codes_to_text adds two blanks, which puts the tokens
// at column 18.
std::string label_text(const pf::EscapeCode& code) {
    std::string label(code.label.data(), strnlen(code.label.data(), pf::label_size));
    label.resize(escape_label_length, ' ');
    return label;
}

// The number token at row[pos]: an optional sign and the digits that follow, as its low 8 bits.
uint8_t number_value(const std::string& row, std::size_t pos) {
    bool negative = false;
    if (pos < row.size() && (row[pos] == '-' || row[pos] == '+')) negative = row[pos++] == '-';
    unsigned value = 0;
    while (pos < row.size() && row[pos] >= '0' && row[pos] <= '9')
        value = (value * 10 + static_cast<unsigned>(row[pos++] - '0')) & 0xFF;
    return static_cast<uint8_t>(negative ? (256 - value) & 0xFF : value);
}

// Appends the row's tokens to the code, starting right behind the label. After a token the rest up
// to the next blank is dropped, so characters glued to a closing quote add nothing.
void row_to_code(const std::string& row, pf::EscapeCode& code) {
    const std::size_t end = std::min<std::size_t>(row.size(), escape_text_columns);
    auto append = [&](char c) {
        // Bytes beyond max_code_length are dropped here, which keeps the write inside the array
        // even in the middle of a quoted run.
        if (code.length < pf::max_code_length) code.code[code.length++] = static_cast<uint8_t>(c);
    };
    auto skip_to_blank = [&](std::size_t& pos) {
        while (pos < end && row[pos] != ' ') ++pos;
    };
    std::size_t pos = escape_label_length;
    for (;;) {
        while (pos < end && row[pos] == ' ') ++pos;
        if (pos >= end || code.length >= pf::max_code_length) return;
        if (row[pos] == single_quote) {
            if (pos + 1 < end) append(row[pos + 1]);
            // Stepping over both the quote and its character lets a quoted blank or a quoted
            // single quote be read as a byte instead of ending the token.
            pos += 2;
            skip_to_blank(pos);
        } else if (row[pos] == double_quote) {
            ++pos;
            while (pos < end && row[pos] != double_quote) append(row[pos++]);
            skip_to_blank(pos);
        } else {
            append(static_cast<char>(number_value(row, pos)));
            skip_to_blank(pos);
        }
    }
}

}  // namespace

// The bytes 27, 40, 115 become 27 "(s" and a lone 69 after 27 becomes 'E'. A double quote stops a
// run and is written between single quotes, so the reader can take the next double quote as the
// end of a run.
std::string code_tokens(const pf::EscapeCode& code) {
    std::string out;
    const std::size_t n = std::min<std::size_t>(code.length, pf::max_code_length);
    for (std::size_t i = 0; i < n;) {
        const uint8_t b = code.code[i];
        if (!printable(b)) {
            out += std::to_string(b) + ' ';
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && printable(code.code[j]) && code.code[j] != double_quote) ++j;
        if (j - i >= 2) {
            out += double_quote;
            out.append(reinterpret_cast<const char*>(code.code.data() + i), j - i);
            out += double_quote;
            out += ' ';
            i = j;
        } else {
            out += {single_quote, static_cast<char>(b), single_quote, ' '};
            ++i;
        }
    }
    return out;
}

std::vector<std::string> codes_to_text(const pf::EscapeCodeTable& codes) {
    std::vector<std::string> lines;
    for (int n : escape_display_order) lines.push_back(label_text(codes[n]) + "  " + code_tokens(codes[n]));
    return lines;
}

bool code_line_fits(const std::string& line) {
    std::size_t last = line.find_last_not_of(' ');
    // The index of the last non-blank character must be below 250: column 249 fits, column 250
    // does not. The blank behind the last token may be cut without loss.
    return last == std::string::npos || last < escape_text_columns;
}

void text_to_codes(const std::vector<std::string>& rows, pf::EscapeCodeTable& codes) {
    for (pf::EscapeCode& c : codes) {
        c.code.fill(0);
        c.length = 0;
    }
    for (const std::string& row : rows) {
        // The length test comes first, so the 16-byte comparison below stays inside the row.
        if (row.size() < escape_label_length || row[0] == ' ') continue;
        for (pf::EscapeCode& c : codes) {
            if (std::memcmp(row.data(), c.label.data(), escape_label_length) != 0) continue;
            row_to_code(row, c);
            break;
        }
    }
}

int codes_to_window(int w, const pf::EscapeCodeTable& codes) {
    const std::vector<std::string> lines = codes_to_text(codes);
    // The lines are checked before the window is cleared, so a refusal leaves its old text in
    // place.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!code_line_fits(lines[i])) return escape_display_order[i];
    win_clear(w);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].substr(0, escape_text_columns);
        win_write(w, win_write_raw, 0, static_cast<int>(line.size()), 0, 0, line.c_str());
        if (i + 1 < lines.size()) win_puts(w, "\r\n");
    }
    return -1;
}

void window_to_codes(int w, pf::EscapeCodeTable& codes) {
    int rows = 0, columns = 0, row = 0, column = 0, options = 0;
    win_get_state(w, rows, columns, row, column, options);
    std::vector<std::string> text;
    for (int r = 0; r < rows; ++r) {
        // The row buffer is made as wide as the window before win_read_row fills it through the
        // raw pointer.
        std::string line(static_cast<std::size_t>(columns), ' ');
        win_read_row(w, r, line.data());
        text.push_back(line);
    }
    text_to_codes(text, codes);
}

std::string code_too_long_message(const pf::EscapeCodeTable& codes, int number) {
    std::string label = label_text(codes[static_cast<std::size_t>(number)]);
    // Blanks and bars at the label's end are removed, so a label "Bold   |" is named as Bold in
    // the message.
    label = label.substr(0, label.find_last_not_of(" |") + 1);
    return " Code \"" + label + "\" is too long to edit ";
}

}  // namespace drivers_utility
