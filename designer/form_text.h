// The text of a form as the designer holds it: lines of PC characters without their line ends, and
// the NAME.FRM bytes they are read from and saved as (each line ended by CR LF).
#pragma once

#include <string>
#include <vector>

namespace designer {

// The longest line: the catalogue measures a form in pieces of at most 298 characters, its line
// feed counted, so a line of 297 characters is still one line of the record's count and width.
constexpr int max_line_length = 297;
// The record's line count is a 16-bit signed number.
constexpr int max_lines = 32767;

using FormLines = std::vector<std::string>;

// The lines of a form file's text as a text-mode read delivers it (CR LF already read as LF, the
// data ending at a Ctrl-Z): split at each line feed, a last line without one kept. A text without
// any character is one empty line. Lines longer than max_line_length continue on the next line,
// and lines past max_lines are dropped (false then tells the text did not fit whole).
bool form_lines_from_text(const std::string& text, FormLines& lines);

// The NAME.FRM bytes of the lines: each line followed by CR LF.
std::string form_file_bytes(const FormLines& lines);

// The form text as a text-mode read of those bytes gives it (each line followed by a line feed):
// what the catalogue measures.
std::string form_measured_text(const FormLines& lines);

}  // namespace designer
