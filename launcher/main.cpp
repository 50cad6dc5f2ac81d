// qpstart: the program the user types to start the suite. It takes no arguments.
#include "launcher/launcher.h"
#include "platform/program.h"
#include "platform/program_info.h"

namespace {
constexpr const char* usage =
    "Usage: qpstart\n"
    "The Quillpad forms-design suite. Run it in the suite directory, which holds qpmain, drvdesk and\n"
    "the suite's files: it shows qpmain's main menu again and again and starts, as the menu asks,\n"
    "the forms designer qp (with the add-ons qpps and gvw around it) or the print driver utility\n"
    "drvdesk, until the main menu is left with Esc. qpstart takes no arguments.\n"
    "Files in the suite directory: QP3.SYS (the settings: the designer's options and the PostScript\n"
    "add-on's arguments) and QPTRN.$$$ (the form for the designer, deleted once passed on). A program\n"
    "missing from the suite directory brings up \"Insert the Following Diskette\"; Esc skips it.\n"
    "Exit status: 27 after a normal quit.\n";
}  // namespace

int main(int argc, char** argv) {
    if (platform::program_info_asked(argc, argv, "qpstart", usage)) return 0;
    launcher::LaunchState state;
    int code = 0;
    {
        platform::ProgramSession session(argc, argv);
        launcher::ProgramRunner runner;
        code = launcher::launch_loop(state, runner);
    }
    // The screen is given back: say why the suite ended early, where the shell shows it.
    if (!state.end_reason.empty()) platform::report_to_shell("qpstart", state.end_reason);
    return code;
}
