// --help and --version: what a program is, or its version, on standard output, before any
// terminal set-up, so both work from a script or a pipe.
#pragma once

#include <string>

namespace platform {

// The suite's version, "6.0.0".
const char* suite_version();

// When the whole command line is "--help" or "--version" (one argument), writes the usage text
// (followed by the lines every program shares: the platform configuration file and the keys) or
// "<name> (Quillpad) <version>" with a line end to standard output and returns true: the program
// then ends with exit status 0. Any other command line returns false and writes nothing.
bool program_info_asked(int argc, const char* const* argv, const char* name, const std::string& usage);

// Writes one line, with the program's name before it and a line end after it, to standard error:
// what a program has to tell the shell once its screen is given back.
void report_to_shell(const char* name, const std::string& line);

// Writes text to standard output whole (a command-line program's report).
void write_output(const std::string& text);

// True when standard error is a terminal, where a long run may show its progress.
bool error_output_is_terminal();

// Shows text as the progress line on standard error: at the start of the line, the rest of the line
// cleared. An empty text clears it.
void progress_to_shell(const std::string& text);

}  // namespace platform
