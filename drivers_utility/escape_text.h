// The escape codes as lines of text: one line per code in display order, the code's label in
// columns 0-15 and its bytes as tokens from column 18 (numbers, 'c' and "runs"), and the reading of
// such lines back into codes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "printer_files/controls_format.h"

namespace drivers_utility {

// The escape code numbers in the order of the lines.
extern const std::array<int, printer_files::escape_code_count> escape_display_order;

constexpr int escape_text_columns = 250;
constexpr int escape_code_column = 18;
constexpr int escape_label_length = 16;

// The tokens of one code, each followed by one blank: a byte outside 32-126 as its decimal value, a
// run of two or more bytes of 32-126 without a double quote between double quotes, any other byte
// of 32-126 between single quotes.
std::string code_tokens(const printer_files::EscapeCode& code);
// The 61 lines: label padded to 17 characters, a blank, the tokens. A line may be longer than the
// window (long codes of non-printable bytes); see code_line_fits.
std::vector<std::string> codes_to_text(const printer_files::EscapeCodeTable& codes);
// True when the line's text, up to its last non-blank character, fits into the window's columns.
bool code_line_fits(const std::string& line);

// Rebuilds every code from the rows: each code is emptied first, then a row whose first 16
// characters match a label fills that code from its tokens (at most 151 bytes; text that is not
// a number reads as 0, a number is kept as its low 8 bits). Rows starting with a blank or matching
// no label are passed over. The labels stay.
void text_to_codes(const std::vector<std::string>& rows, printer_files::EscapeCodeTable& codes);

// The window forms: writes the lines into window w from (0, 0), every line but the last followed
// by CR LF. When a line does not fit, nothing is written and the number of its code is returned;
// -1 when every line was written.
int codes_to_window(int w, const printer_files::EscapeCodeTable& codes);
// Reads every row of window w and rebuilds the codes from them.
void window_to_codes(int w, printer_files::EscapeCodeTable& codes);

// The message for a code whose text does not fit the window.
std::string code_too_long_message(const printer_files::EscapeCodeTable& codes, int number);

}  // namespace drivers_utility
