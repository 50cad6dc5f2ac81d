/*
 * Runs the utility from its arguments to its exit status: state is reset, options are read, the
 * window system is started, and the main menu runs until the user leaves. The shared utility state
 * carries the chosen options, the debug file and the backup prompts to the screens, so it must be
 * set up before the menu starts.
 */
#include "drivers_utility/drvdesk.h"

#include <string>

#include "drivers_utility/ask_yes_no.h"
#include "drivers_utility/main_menu.h"
#include "drivers_utility/options.h"
#include "drivers_utility/startup.h"
#include "drivers_utility/utility_state.h"
#include "platform/dos_stream.h"
#include "platform/video.h"
#include "windows/prompt.h"
#include "windows/slots.h"

namespace drivers_utility {

namespace {

void debug_file_close() {
    // The debug file is the user's aid only: what it could not take changes nothing here.
    if (utility.debug_file != nullptr) static_cast<void>(platform::stream_close(utility.debug_file));
    // Clearing the pointer makes a second call harmless.
    utility.debug_file = nullptr;
}

// The first-save backup talks through the status line.
void backup_prompts_connect() {
    // The prompts live inside the utility state, so they must be connected after it is reset, and
    // they draw in windows that have to exist by the time they are called.
    printer_files::BackupPrompts& p = utility.backup.prompts;
    p.help_line = [](const std::string& text) { windows::help_line(text.c_str()); };
    p.message_box = [](const std::string& text) { windows::message_box(text.c_str()); };
    p.ask_yes_no = [](const std::string& text) { return ask_yes_no(text.c_str()); };
    p.set_status_colour = [](int role, int background, int foreground) {
        win_colour(windows::status_window(), role, background, foreground);
    };
}

}  // namespace

int drvdesk_main(const std::vector<std::string>& args) {
    // Closed before the reset, which would otherwise lose the handle of an earlier run.
    debug_file_close();
    utility = UtilityState{};

    Options options = options_parse(args);
    utility.show_raw_features = options.show_raw_features;
    for (int i = 0; i < options.debug_requests; ++i) {
        // A repeated request reopens the same file for writing, so the previous handle goes first.
        // A failed open is reported and the program carries on without the file.
        debug_file_close();
        utility.debug_file = platform::stream_open("errfil.dat", "w");
        if (utility.debug_file == nullptr) platform::console_write("Error opening debug file\r\n");
    }
    if (options.illegal != 0) {
        platform::console_write(std::string("Error - Illegal option - ") + options.illegal + "\r\n");
        debug_file_close();
        return 1;
    }

    printer_files::escape_table_set_labels(utility.escape_codes);
    backup_prompts_connect();
    video_mode_choose();

    if (win_startup() != 0) {
        debug_file_close();
        return 1;
    }
    windows_build();
    main_menu_loop();

    win_shutdown();
    platform::video_set_mode(utility.video_mode);
    debug_file_close();
    return 0;
}

}  // namespace drivers_utility
