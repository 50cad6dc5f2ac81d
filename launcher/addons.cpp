#include "launcher/launcher.h"

#include "platform/keyboard.h"
#include "platform/video.h"

namespace launcher {

int postscript_load(const uint8_t* settings, const ProgramRunner& runner) {
    // The presence test comes first: a missing add-on brings up the prompt even with support off.
    if (!program_disk_prompt(postscript_test_name, postscript_label, runner)) return -1;
    if (settings[4] == 0) return -1;
    return runner.run(postscript_run_name, {reinterpret_cast<const char*>(settings + 4)});
}

bool postscript_unload(const ProgramRunner& runner) {
    if (!program_disk_prompt(postscript_test_name, postscript_label, runner)) return false;
    runner.run(postscript_run_name, {"-u"});
    return true;
}

int preview_load(const uint8_t* settings, const ProgramRunner& runner) {
    if (!program_disk_prompt(preview_test_name, preview_label, runner)) return -1;
    if (settings[3] == '0') return -1;
    return runner.run(preview_run_name, {});
}

bool preview_unload(const ProgramRunner& runner) {
    if (!program_disk_prompt(preview_test_name, preview_label, runner)) return false;
    runner.run(preview_run_name, {"-u"});
    write_at(18, 4, " Glimpse has unloaded successfully...");
    return true;
}

void addons_unload(LaunchState& state, const ProgramRunner& runner) {
    const bool preview = state.preview_state >= 0 && preview_unload(runner);
    state.preview_state = -1;
    const bool postscript = state.postscript_state >= 0 && postscript_unload(runner);
    state.postscript_state = -1;
    // One key after both: each add-on's own prompt would stand twice on one line, the PostScript
    // add-on's being written at the cursor, just after the preview add-on's.
    if (postscript) platform::console_write("    Press any key to continue ...");
    else if (preview) write_at(19, 4, " Press any key to continue... ");
    if (postscript || preview) platform::key_read();
}

void fonts_download(const ProgramRunner& runner) {
    write_at(24, 2, "Downloading 'extend.ps' Font File....                               ");
    // Only a command that never reached the interpreter is reported; its outcome is not examined.
    if (runner.command("Copy extend.ps torqspl") == -1) {
        write_at(24, 2, "Unable to find 'extend.ps' file..Press Any key to continue");
        platform::key_read();
    }
}

}  // namespace launcher
