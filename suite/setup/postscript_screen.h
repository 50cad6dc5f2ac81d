// The PostScript options screen and its serial port options.
#pragma once

#include <string>

#include "suite/setup/postscript_text.h"

namespace setup {

// What the setup screens keep for the rest of the program's run: the current item of each menu
// and the text last typed into each input field of the PostScript screen.
struct SetupMemory {
    int setup_item = 0;
    int postscript_item = 0;
    int serial_item = 0;
    std::string point_size = "12.0";
    std::string lines_per_page = " 66";
    std::string top_margin = " 0.0";
    std::string left_margin = " 0.0";
    std::string bottom_margin = " 0.0";
};
// The one memory of the run (tests reset it).
SetupMemory& setup_memory();

// Parses the argument text into the options (fields missing keep their values), lets the user
// edit them and rebuilds the text when the user leaves with Esc. The lines per page read from the
// text are kept; only a change of page size sets them to that size's default. Nothing changes when
// the screen cannot be made.
void postscript_options(std::string& text, PostScriptOptions& options);

// The value a PostScript input field gives: the typed text when it can stand as one field of the
// argument text (at least one digit, no blank inside once trimmed), else empty.
std::string postscript_field_value(const std::string& typed);

}  // namespace setup
