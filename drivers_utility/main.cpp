// drvdesk: the print driver utility.
#include <string>
#include <vector>

#include "drivers_utility/drvdesk.h"
#include "platform/program.h"
#include "platform/program_info.h"

namespace {
// Answers a request for program information and ends with status 0 before any session exists, or
// else opens the platform session, which lasts until main returns, and makes the result of
// drvdesk_main the exit status.
constexpr const char* usage =
    "Usage: drvdesk [-d] [ARGUMENT...]\n"
    "The Quillpad print driver utility: edits the printer table quillpad.tbl and the printer controls\n"
    "file quillpad.cfg in the current directory (the suite directory). Options begin with - or /:\n"
    "-d writes the debug file errfil.dat, any other option letter is refused. Any argument at all\n"
    "also shows the raw feature words.\n"
    "Files: quillpad.sys (video mode and current printer; without it drvdesk first asks whether the\n"
    "monitor shows colour), tbl.bak and cfg.bak (copies made before the first save of a run).\n"
    "Exit status: 0; 1 for an illegal option or when the window memory cannot be had.\n";
}  // namespace

int main(int argc, char** argv) {
    if (platform::program_info_asked(argc, argv, "drvdesk", usage)) return 0;
    platform::ProgramSession session(argc, argv);
    // The program name is left out. With argc 0 both ends of the range are argv, so the list is
    // empty instead of running backwards.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return drivers_utility::drvdesk_main(args);
}
