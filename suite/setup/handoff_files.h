// The hand-off files between the suite's programs: qp3param (the PostScript argument text for the
// forms designer) and qptrn.$$$ (a single form for the designer, or a list of form names).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace setup {

constexpr const char* param_file_name = "qp3param";
constexpr const char* transfer_file_name = "qptrn.$$$";
// The end mark of a list transfer file.
constexpr const char* transfer_end_mark = "@@@@@@@@";

// Writes qp3param in the current directory from QP3.SYS: the PostScript argument text and one zero
// byte, or one zero byte alone when support is off. An earlier qp3param is deleted first, so without
// a readable, non-empty QP3.SYS none is left. 0 written, 1 no settings (nothing written), -1 a
// write failed.
int qp3param_write();

// Writes the single-form transfer file: the forms directory (a backslash added when it has none)
// and the form's name without extension, one line without a line end. 0 or -1.
int transfer_write_form(const std::string& directory, const std::string& name);

// Writes the list transfer file through a DOS text-mode stream: each name on a line of its own,
// then the end mark without a line end. An empty list deletes the file instead. A name that could
// not be read back as one line (a line break, Ctrl-Z, 79 characters or more, or one that starts
// with the end mark) is refused: -1 and nothing written. 0 or -1.
int transfer_write_list(const std::vector<std::string>& names);

// Reads a list transfer file: lines of at most 79 characters up to the end or the end mark, line
// feeds turned into blanks and blanks trimmed; empty lines are skipped. 0, or 1 when the file
// cannot be opened (names then empty).
int transfer_read_list(std::vector<std::string>& names);

// Takes a single-form transfer file as the launcher does: opened in text mode, it counts as a single
// form only when the characters delivered equal its length (no CR LF, no Ctrl-Z). Then the text is
// trimmed and, when it has at most max_length characters, taken and the file deleted. Otherwise
// the file stays, its bytes as they were. 0 with the text (possibly empty), 1 when there is no
// transfer text, 2 when the text is longer than max_length (text empty: a cut name would name
// another form).
int transfer_take_form(std::string& text, std::size_t max_length);

}  // namespace setup
