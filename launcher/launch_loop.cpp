#include "launcher/launcher.h"

#include "platform/dos_case.h"
#include "platform/dos_path.h"
#include "printer_files/whole_file.h"
#include "suite/setup/postscript_text.h"

namespace launcher {

std::string record_start_directory() {
    char drive = platform::current_drive();
    return std::string(1, drive) + ":\\" + platform::current_directory(drive).value_or("");
}

void return_to_start(const std::string& start_directory) {
    const std::string dir = platform::dos_upper(setup::trim_blanks(start_directory));
    if (dir.size() >= 2 && dir[1] == ':') platform::set_current_drive(dir[0]);
    platform::change_directory(dir);
}

void driver_utility_run(const ProgramRunner& runner) {
    if (!program_disk_prompt(utility_test_name, utility_label, runner)) return;
    runner.run(utility_run_name, {});
}

namespace {
// "no qpmain (QPMAIN.EXE) in /home/ann/suite", or that it is there but would not run.
std::string qpmain_failure(const std::string& start_directory, const ProgramRunner& runner) {
    std::string dir = platform::resolve_path(start_directory).value_or(start_directory);
    if (!runner.exists(qpmain_name)) return std::string("no qpmain (") + qpmain_name + ") in " + dir;
    return std::string("qpmain (") + qpmain_name + ") in " + dir + " could not be run";
}
}  // namespace

int launch_loop(LaunchState& state, const ProgramRunner& runner) {
    state.start_directory = record_start_directory();
    state.running = true;
    state.postscript_state = -1;
    state.preview_state = -1;
    state.end_reason.clear();
    int crashes = 0;  // qpmain ends in a row by a fault signal
    while (state.running) {
        return_to_start(state.start_directory);
        // A program killed while it replaced the printer files leaves the pair to finish before
        // the next one reads it, the forms designer too.
        printer_files::printer_files_recover();
        int result = runner.run(qpmain_name, {"2"});
        printer_files::printer_files_recover();
        crashes = result >= 0 && (result >> 8) == platform::term_critical ? crashes + 1 : 0;
        if (result == -1 || crashes >= 2) {
            // qpmain could not be started, or crashed twice in a row: rather than start it again at
            // once without end, ask for the program disk (even when the file is there); any key
            // tries again, Esc ends the suite. A single crash just restarts it.
            crashes = 0;
            if (!program_disk_prompt(qpmain_name, designer_label, runner, true)) {
                state.running = false;
                state.end_reason = qpmain_failure(state.start_directory, runner);
            }
            continue;
        }
        switch (result) {
        case 0: designer_run(state, runner); break;
        case 3: driver_utility_run(runner); break;
        case 27: state.running = false; break;
        default: break;
        }
    }
    return 27;
}

}  // namespace launcher
