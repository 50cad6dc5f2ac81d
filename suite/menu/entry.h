// qpmain's entry: the command-line dispatch.
#pragma once

namespace menu {

// Modes of the first argument.
enum QpmainMode : int { mode_forms_manager = 0, mode_configuration = 1, mode_main_menu = 2 };

// The mode number of an argument, read as a decimal number the way the C runtime's atoi does
// (leading blanks, a sign, then digits; text that is not a number counts as 0). Numbers that do not
// fit an int give -1, which is no mode.
int parse_mode(const char* argument);

// Runs what the command line asks for and gives the exit code. Without an argument nothing is
// done (the screen is not touched) and the code is 0. Otherwise the screen library is set up and
// the mode runs: 0 the forms manager, 1 the configuration screens, 2 the main menu (its result is
// the exit code, -1 giving 255); the code after modes 0, 1 and unknown modes is 0.
int qpmain_run(int argc, const char* const* argv);

}  // namespace menu
