// qpmain: the suite's main program. The launcher starts it with the mode "2" (main menu).
#include "platform/program.h"
#include "platform/program_info.h"
#include "suite/menu/entry.h"

namespace {
constexpr const char* usage =
    "Usage: qpmain MODE\n"
    "The Quillpad main program, started by qpstart with MODE 2. MODE 0 runs the forms manager, 1 the\n"
    "configuration screens, 2 the main menu; any other number does nothing, and without a MODE\n"
    "qpmain ends at once.\n"
    "Files in the current directory (the suite directory): QP3.SYS (settings), KESTCLR.CFG (colours),\n"
    "forg.kst and pinfo.kst with their .ndx index files (help), qp3param (written for the forms\n"
    "designer).\n"
    "Exit status of the main menu: 0 start the forms designer, 3 start the print driver utility,\n"
    "27 end the suite, 255 the menu's window could not be made; the other modes end with 0.\n";
}  // namespace

int main(int argc, char** argv) {
    if (platform::program_info_asked(argc, argv, "qpmain", usage)) return 0;
    // Without a mode there is nothing to do; leave the terminal as it is.
    if (argc < 2) return 0;
    int code = 0;
    {
        platform::ProgramSession session(argc, argv);
        code = menu::qpmain_run(argc, argv);
    }
    return code;
}
