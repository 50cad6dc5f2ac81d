// Handing a printout to the print spooler (lp or lpr). Private to platform/.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::detail {

// A queue name as the configuration may give it: 1 to 127 letters, digits and "_ . - @ + /", the
// first a letter, a digit or "_", so that it can be neither an option nor shell text.
bool queue_name_valid(const std::string& name);

// A title for the queue from code page 437 text: the characters in UTF-8, control bytes as
// blanks, blanks at the ends dropped, at most 255 bytes (whole characters).
std::string job_title(const std::string& text);

// The argument vector of a raw job for "lp" or "lpr" on a queue ("" for the default destination)
// with a title ("" for none); the printout comes on standard input.
std::vector<std::string> spooler_arguments(const std::string& spooler, const std::string& queue,
                                           const std::string& title);

// The host path of a program found along PATH ("" when there is none).
std::string find_in_path(const std::string& program);

struct SpoolerWait {
    int patience_ms = 3000;  // from then on an Esc typed gives the spooler up
    int limit_ms = 10000;    // when no key can be typed, the spooler is given up then
    bool keys = true;        // false at the end of the program: no key is read
    std::function<void()> on_wait;  // tests: called each time the wait looks at the keys
};

struct SpoolResult {
    enum Outcome { printed, not_started, failed, given_up } outcome = not_started;
    std::string output;  // what the spooler wrote on its standard output and error (the last 4 KiB)
};

// Runs the program (argv[0] names it, path is where it is) with the printout on its standard
// input, in a session of its own (no controlling terminal), every signal at its default action,
// no descriptor of this process but its standard input and output, and its output captured. Waits
// for it to end, keeping the screen up to date; gives it up (ends its whole session) on Esc after
// the patience, or at the limit when no key can be typed.
SpoolResult spool(const std::string& path, const std::vector<std::string>& argv, const std::string& job,
                  const SpoolerWait& wait);

}  // namespace platform::detail
