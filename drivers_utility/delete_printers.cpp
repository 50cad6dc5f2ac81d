#include "drivers_utility/delete_printers.h"

#include <vector>

#include "drivers_utility/ask_yes_no.h"
#include "drivers_utility/printer_tags.h"
#include "drivers_utility/utility_state.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/whole_file.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

const char delete_printers_help[] =
    "[\x18][\x19]:Move Menu-Bar           [Enter]:Tag Printer to DELETE        [Esc]:Exit";

int delete_printers() {
    PrinterTags tags;
    if (!printer_tags_open(tags)) return 0;
    printer_tags_run(tags, delete_printers_help);
    if (!tags.any_enter) return printer_tags_close(tags);
    if (ask_yes_no_until_answered("  Are you sure you want to DELETE tagged printers ? (Y/N) ") == 'N')
        return printer_tags_close(tags);
    const std::vector<int> gone = printer_tags_where(tags, true);
    if (static_cast<int>(gone.size()) == tags.count) return printer_tags_fail(tags, printer_files::pf_cannot_delete_all);

    // One lock, one wait for the backup and the deletion together.
    const platform::FileLock lock = printer_files::printer_files_lock();
    if (lock.given_up()) return printer_tags_fail(tags, printer_files::pf_in_use);
    printer_files::first_save_backup(utility.backup);
    win_colour(windows::status_window(), 5, 1, 15);
    windows::help_line("                          DELETING  Printer  Driver");
    // Both files are rewritten as one step; the list on screen loses its rows only once they are.
    // Each tagged printer is found again by its slot, should another user have changed the list.
    if (int rc = printer_files::printer_delete(gone, utility.backup, utility.current_printer,
                                               printer_tags_slots(tags, gone));
        rc != 0)
        return printer_tags_fail(tags, rc);
    printer_tags_drop(tags, gone);
    utility.current_printer = 0;
    return printer_tags_close(tags);
}

}  // namespace drivers_utility
