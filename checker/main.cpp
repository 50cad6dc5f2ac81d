// qpcheck: reads a suite or forms directory and reports damage in the suite's files; with --repair
// it mends what needs no guess, keeping each original.
#include <string>
#include <vector>

#include "checker/check_directory.h"
#include "platform/dos_path.h"
#include "platform/program_info.h"

namespace {

// The exit codes promised here come from report_status, except for wrong arguments, where main
// returns 2 itself; keep the three in step.
constexpr const char* usage =
    "Usage: qpcheck [--repair] [--json] [DIR]\n"
    "Checks the Quillpad files of a suite or forms directory (the current one when DIR is not given)\n"
    "without changing anything: the forms catalogue QUILLPAD.DAT against the forms on disk, the printer\n"
    "files quillpad.tbl and quillpad.cfg and their backups TBL.BAK and CFG.BAK, QP3.SYS, quillpad.sys,\n"
    "OPENSET.DAT, every FormSet file (*.set) and backup control files (qpcntrl*.qpb). It prints one line\n"
    "per finding (the file, the record or offset, what is wrong, what a repair does) and a summary.\n"
    "  --repair  mends the damage that needs no guess (a partial last record cut off, a damaged name\n"
    "            made plain, a printer pair brought back in step, QP3.SYS rewritten with its valid\n"
    "            values), each original kept first as NAME.BAK (NAME.B01 ... when that is taken),\n"
    "            then checks again\n"
    "  --json    the report as one JSON object\n"
    "Exit status: 0 all is well (notes aside), 1 damage found (after --repair: damage left), 2 the\n"
    "directory could not be read or the arguments are wrong.\n";

struct Arguments {
    bool repair = false, json = false;
    std::string dir = ".";
    std::string error;
};

// Reads on after an error, so with several mistakes the last one is reported. A lone "-" is taken
// as a directory name, while a longer name starting with "-" counts as an option and has to be
// given as "./-name".
Arguments parse(int argc, char** argv) {
    Arguments a;
    bool have_dir = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repair") a.repair = true;
        else if (arg == "--json") a.json = true;
        else if (arg.size() > 1 && arg[0] == '-') a.error = "unknown option \"" + arg + "\"";
        else if (have_dir) a.error = "one directory at most";
        else a.dir = arg, have_dir = true;
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    // Asked before parsing, so a request for the program's information is answered even when other
    // arguments are wrong.
    if (platform::program_info_asked(argc, argv, "qpcheck", usage)) return 0;
    const Arguments args = parse(argc, argv);
    if (!args.error.empty()) {
        platform::report_to_shell("qpcheck", args.error + " (qpcheck --help tells more)");
        return 2;
    }
    // The drives must be set up before the path is converted, since the conversion looks for a
    // drive that holds the directory.
    platform::drives_configure();
    checker::Report report;
    // A path on no drive still goes through the normal report, so --json yields a JSON object for
    // this failure too and the status becomes 2.
    const auto dos = platform::user_path_to_dos(args.dir);
    if (!dos) {
        report.directory = args.dir;
        report.unreadable = true;
        report.unreadable_why = "lies on no drive of the platform configuration";
    } else {
        checker::CheckOptions options;
        options.repair = args.repair;
        // Progress is shown only on a terminal, which keeps it out of a redirected error stream.
        const bool show = platform::error_output_is_terminal();
        if (show)
            options.progress = [](std::size_t done, std::size_t total) {
                // Once done reaches total an empty text is sent in place of the count.
                platform::progress_to_shell(done < total ? "checking forms: " + std::to_string(done) + " of " +
                                                               std::to_string(total)
                                                         : std::string());
            };
        // Takes the DOS path along with the directory as the user typed it.
        report = checker::check_directory(*dos, args.dir, options);
    }
    platform::write_output(args.json ? checker::report_json(report) : checker::report_text(report));
    return checker::report_status(report);
}
