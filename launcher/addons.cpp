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

void postscript_unload(const ProgramRunner& runner) {
    if (!program_disk_prompt(postscript_test_name, postscript_label, runner)) return;
    runner.run(postscript_run_name, {"-u"});
    platform::console_write("    Press any key to continue ...");
    platform::key_read();
}

int preview_load(const uint8_t* settings, const ProgramRunner& runner) {
    if (!program_disk_prompt(preview_test_name, preview_label, runner)) return -1;
    if (settings[3] == '0') return -1;
    return runner.run(preview_run_name, {});
}

void preview_unload(const ProgramRunner& runner) {
    if (!program_disk_prompt(preview_test_name, preview_label, runner)) return;
    runner.run(preview_run_name, {"-u"});
    write_at(18, 4, " Glimpse has unloaded successfully...");
    write_at(19, 4, " Press any key to continue... ");
    platform::key_read();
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
