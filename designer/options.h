// The designer's command line as the launcher builds it: the monitor option /M=M, /M=C or /M=B,
// /I (port initialisation disabled), /N (sounds off), then the form as its forms directory (ending
// in a backslash) and name, or the forms directory alone.
#pragma once

#include <string>

namespace designer {

struct Options {
    char monitor = 0;          // 'M' monochrome, 'C' colour, 'B' black and white; 0 not given
    bool port_init_off = false;
    bool sounds_off = false;
    std::string form;          // the words after the options, joined by blanks; "" for none
};

// Options are the words that begin with "/" or "-" (letters in either case); an option the
// designer does not know is passed over. The other words are the form.
Options options_parse(int argc, const char* const* argv);

// The video mode of a monitor option: 7, 3 or 2; 0 when none was given.
int options_video_mode(const Options& options);

// The form of the command line split into its forms directory (ending in a backslash; the
// current directory when the text names none) and its name (empty when the text ends in a
// backslash or a colon).
void options_form_place(const std::string& form, const std::string& current_directory, std::string& directory,
                        std::string& name);

}  // namespace designer
