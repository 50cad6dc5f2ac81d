// The drvdesk program from its start to its end.
#pragma once

#include <string>
#include <vector>

namespace drivers_utility {

// Runs the utility with the arguments after the program name; the exit status (0, or 1 for an
// illegal option or refused window memory).
int drvdesk_main(const std::vector<std::string>& args);

}  // namespace drivers_utility
