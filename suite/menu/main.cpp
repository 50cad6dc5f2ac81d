// qpmain: the suite's main program. The launcher starts it with the mode "2" (main menu).
#include "platform/program.h"
#include "suite/menu/entry.h"

int main(int argc, char** argv) {
    // Without a mode there is nothing to do; leave the terminal as it is.
    if (argc < 2) return 0;
    int code = 0;
    {
        platform::ProgramSession session(argc, argv);
        code = menu::qpmain_run(argc, argv);
    }
    return code;
}
