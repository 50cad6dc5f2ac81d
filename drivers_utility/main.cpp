// drvdesk: the print driver utility.
#include <string>
#include <vector>

#include "drivers_utility/drvdesk.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    platform::ProgramSession session(argc, argv);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return drivers_utility::drvdesk_main(args);
}
