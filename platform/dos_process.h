// Child programs: run a program from the current directory, run a command through COMSPEC.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Termination types in the high byte of a run result.
enum Termination : int { term_normal = 0, term_break = 1, term_critical = 2, term_resident = 3 };

// The most characters a command tail may hold.
constexpr int max_command_tail = 126;

// The command tail of an argument list: one blank before each argument.
std::string command_tail(const std::vector<std::string>& args);
// The argument vector a DOS C start-up parses from a command tail: words split at blanks and tabs,
// double quotes group words (and are removed); backslashes before a quote follow the C runtime's
// rule (2n give n and the quote groups, 2n+1 give n and a literal quote).
std::vector<std::string> parse_command_tail(const std::string& tail);

// The host file that running a DOS program name would start: a file in the current directory of
// exactly that name without regard to case (QPMAIN.EXE, qpmain.exe), or the same name without its
// .EXE or .COM extension (qpmain). Never searched along PATH.
std::string find_program(const std::string& dos_name);
// True when find_program finds something.
bool program_exists(const std::string& dos_name);

// Runs a program found by find_program with the arguments and waits. The child gets the argument
// vector a DOS start-up would parse from the command tail (split at blanks) and the terminal,
// handed over cleanly and taken back afterwards. Result: exit code in the low byte, termination type
// in the high byte; -1 when it could not be started (not found, tail over 126 characters, no
// memory), last_error() set.
int run_program(const std::string& dos_name, const std::vector<std::string>& args);

// Runs a command line through the interpreter named by COMSPEC ("%COMSPEC% /C line") and waits.
// The result as run_program gives it; -1 when COMSPEC is not set or the interpreter cannot start.
int run_command(const std::string& line);

// The value of an environment variable, or "" when it is not set.
std::string environment_value(const std::string& name);

// Ends the program with an exit code, after restoring the terminal.
[[noreturn]] void exit_program(int code);

}  // namespace platform
