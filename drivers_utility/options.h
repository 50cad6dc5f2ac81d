// The command line of drvdesk: options beginning with "-" or "/".
#pragma once

#include <string>
#include <vector>

namespace drivers_utility {

struct Options {
    bool show_raw_features = false;  // at least one argument was given
    int debug_requests = 0;          // how many times D was given
    char illegal = 0;                // the first letter that is no option, 0 when none
};

// Scans the arguments (without the program name) from the first while they begin with "-" or "/";
// within one, "=", "-" and "/" are passed over and the character after them is the letter.
// Scanning stops at the first illegal letter.
Options options_parse(const std::vector<std::string>& args);

}  // namespace drivers_utility
