#include "drivers_utility/copy_printer.h"

#include "drivers_utility/printer_select.h"
#include "drivers_utility/utility_state.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "windows/prompt.h"
#include "windows/slots.h"

namespace drivers_utility {

const char copy_printer_help[] =
    "[\x18][\x19]:Move Menu-Bar         [Enter]:Select Printer to COPY         [Esc]:Exit";
const char printer_list_full_text[] = " Printer list is full (100 printers) - no copy made ";

namespace {

constexpr int name_length = 29;

void message(int result) { windows::message_box(printer_files::printer_files_message(result).c_str()); }

}  // namespace

int copy_printer() {
    for (;;) {
        // A printer past the last the pick list holds could never be chosen.
        printer_files::TableList list;
        if (printer_files::table_list(list, utility.current_printer) >= printer_list_max) {
            windows::message_box(printer_list_full_text);
            return 1;
        }
        printer_files::PrinterRecord model;
        int n = printer_select(model, copy_printer_help);
        if (n == 0) return 0;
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
        // The model is found again by its slot, should another user have changed the list meanwhile.
        if (int rc = printer_files::printer_copy(n, windows::input_buffer, utility.backup, model.controls_slot);
            rc < 0) {
            message(rc);
            return 1;
        }
    }
}

}  // namespace drivers_utility
