#include "drivers_utility/copy_printer.h"

#include <algorithm>

#include "drivers_utility/printer_tags.h"
#include "drivers_utility/startup.h"
#include "drivers_utility/utility_state.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/slots.h"

namespace drivers_utility {

const char copy_printer_help[] =
    "[\x18][\x19]:Move Menu-Bar         [Enter]:Select Printer to COPY         [Esc]:Exit";

namespace {

constexpr int name_length = 29;

void message(int result) { windows::message_box(printer_files::printer_files_message(result).c_str()); }

// The printer to copy from the list, which opens on the current printer; it becomes the current
// printer. Its number, 0 for Esc, or a negative result (its message shown).
int model_select() {
    int count = printer_list_fill();
    if (count < 0) {
        message(count);
        return count;
    }
    if (count == 0) return 0;
    int n = windows::menu_run(printer_list_menu, count, std::min(utility.current_printer + 1, count), 0,
                              windows::no_preset_key, copy_printer_help);
    if (n > 0) utility.current_printer = n - 1;
    return n;
}

}  // namespace

int copy_printer() {
    for (;;) {
        int n = model_select();
        if (n == 0) return 0;
        if (n < 0) return 1;
        // Both files are read before the name is asked for, so a missing one is told first.
        printer_files::ControlsView view;
        if (int rc = printer_files::controls_open(n, false, view); rc < 0) {
            message(rc);
            return 1;
        }
        windows::input_buffer_clear();
        if (windows::prompt_input(windows::status_window(), " Type Name of NEW printer : ", "P",
                                  windows::name_chars, name_length, "") == 0)
            return 1;
        windows::help_line("                          ADDING  New  Printer  Driver");
        if (int rc = printer_files::printer_copy(n, windows::input_buffer, utility.backup); rc < 0) {
            message(rc);
            return 1;
        }
    }
}

}  // namespace drivers_utility
