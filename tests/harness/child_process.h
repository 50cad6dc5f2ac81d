// A piece of a test run in a child process of the test program (fork), for the signals and kills
// that must end a real process. The child runs the function and ends with _exit of its result, so
// no test teardown, atexit handler or stream flush runs there (a fixture's directories stay for
// the parent); what it writes through the function's descriptor reaches the parent.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace harness {

struct ChildEnd {
    int exit_code = -1;  // when it ended through _exit or exit
    int signal = 0;      // the signal that ended it, else 0
    std::string said;    // what it wrote to the descriptor
};

// Forks, runs f(descriptor) in the child and waits for it.
ChildEnd run_in_child(const std::function<int(int)>& f);
// Forks n children at once, runs f(i, descriptor) in child i (0-based) and waits for them all:
// several processes working side by side, as several users would.
std::vector<ChildEnd> run_in_children(int n, const std::function<int(int, int)>& f);
// Writes the text to a descriptor of run_in_child (in the child).
void tell_parent(int descriptor, const std::string& text);

}  // namespace harness
