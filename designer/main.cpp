// qp: the suite's forms designer, started by qpstart with the monitor, port and sound options and
// the form chosen in the forms manager.
#include "designer/designer.h"
#include "platform/program.h"
#include "platform/program_info.h"

namespace {
constexpr const char* usage =
    "Usage: qp [/M=M|/M=C|/M=B] [/I] [/N] [DIRECTORY\\NAME | DIRECTORY\\]\n"
    "The Quillpad forms designer, started by qpstart in the suite directory. /M= names the monitor\n"
    "(monochrome, colour, black and white), /I says port initialisation is off, /N turns sounds\n"
    "off. DIRECTORY\\NAME is the form to edit (NAME.FRM and its record in DIRECTORY's QUILLPAD.DAT);\n"
    "without a name the designer asks for a new form's name, in DIRECTORY or the current directory.\n"
    "Files in the current directory: qp.kst and qp.ndx (help), quillpad.sys, quillpad.tbl and\n"
    "quillpad.cfg (the printer to print on).\n"
    "Exit status: 0, or 1 when the form could not be opened or the last save failed.\n";
}  // namespace

int main(int argc, char** argv) {
    if (platform::program_info_asked(argc, argv, "qp", usage)) return 0;
    int code = 0;
    {
        platform::ProgramSession session(argc, argv);
        code = designer::designer_run(designer::options_parse(argc, argv));
    }
    return code;
}
