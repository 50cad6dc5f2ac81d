#include "drivers_utility/limit_printer_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drivers_utility/ask_yes_no.h"
#include "drivers_utility/printer_tags.h"
#include "drivers_utility/transfer_drivers.h"
#include "drivers_utility/utility_state.h"
#include "platform/dos_disk.h"
#include "platform/dos_path.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "printer_files/whole_file.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

const char limit_printer_list_help[] =
    "[\x18][\x19]:Move Menu-Bar    [Enter]:Tag Printer(s) you NEED    [Esc]:Install/Exit";

namespace {

// The size of a file there, 0 when there is none.
long size_there(const std::string& name) { return std::max(file_found_size(name), 0L); }

// True when the printer files on the drive are the ones in the current directory: the current
// drive, or another letter that leads to the same host file.
bool same_as_local(char letter) {
    if (letter == platform::current_drive()) return true;
    auto local = platform::resolve_path(printer_files::table_file);
    auto there = platform::resolve_path(std::string(1, letter) + ":" + printer_files::table_file);
    return local && there && *local == *there;
}

}  // namespace

int limit_printer_list() {
    PrinterTags tags;
    if (!printer_tags_open(tags)) return 0;
    // A printer is needed once tagged; the untagged ones are removed.
    printer_tags_run(tags, limit_printer_list_help);
    if (!tags.any_enter) return printer_tags_close(tags);
    const std::vector<int> removed = printer_tags_where(tags, false);
    if (static_cast<int>(removed.size()) == tags.count)
        return printer_tags_fail(tags, " ERROR - You did not select a printer to install ");

    // Both files as they are here, and the pair without the printers not tagged. The tagged ones
    // are found by their slots, so the pair is right also when another user changed the files
    // since they were listed; it is made again under the lock just before it is written.
    const std::vector<int> needed = printer_tags_slots(tags, printer_tags_where(tags, true));
    std::vector<uint8_t> new_table, new_controls;
    auto reduce = [&]() -> int {
        std::vector<uint8_t> table, controls;
        if (int rc = printer_files::table_read_all(table, true); rc != 0) return rc;
        printer_files::SlotDirectory directory;
        if (int rc = printer_files::controls_read_all(controls, directory); rc != 0) return rc;
        std::vector<int> gone;
        const int count = static_cast<int>(table.size() / printer_files::record_size);
        for (int n = 1; n <= count; ++n)
            if (std::find(needed.begin(), needed.end(), table[(n - 1) * printer_files::record_size + 30]) ==
                needed.end())
                gone.push_back(n);
        if (static_cast<int>(gone.size()) == count) return printer_files::pf_no_such_printer;
        return printer_files::printers_without(table, controls, gone, new_table, new_controls);
    };
    if (int rc = reduce(); rc != 0) return printer_tags_fail(tags, rc);
    printer_tags_drop(tags, removed);

    if (ask_yes_no_until_answered("  Is this list of Printer(s) correct ? (Y/N) ") == 'N') return printer_tags_close(tags);
    char letter = drive_ask("Type Destination Drive Letter : ", true);
    if (letter == 0) return printer_tags_close(tags, 1);

    const std::string drive = std::string(1, letter) + ":";
    const platform::FileLock lock = printer_files::printer_files_lock({"", drive});
    if (lock.given_up()) return printer_tags_fail(tags, printer_files::pf_in_use);
    if (int rc = reduce(); rc != 0) return printer_tags_fail(tags, rc);
    const long needed_bytes = static_cast<long>(new_table.size() + new_controls.size()) -
                              size_there(drive + printer_files::controls_file) -
                              size_there(drive + printer_files::table_file);
    if (platform::disk_free_bytes(letter) < needed_bytes + 1000)
        return printer_tags_fail(tags, " Insufficient disk space, Select FEWER Printers ");

    // The reduced pair replaces the local files when written here: the first-save backup keeps
    // the removed printers.
    if (same_as_local(letter)) printer_files::first_save_backup(utility.backup);
    win_colour(windows::status_window(), 5, 1, 15);
    windows::help_line("                        INSTALLING  Printer  Driver");
    if (int rc = printer_files::printer_pair_write(drive, new_table, new_controls); rc != 0)
        return printer_tags_fail(tags, rc);
    utility.current_printer = 0;
    return printer_tags_close(tags);
}

}  // namespace drivers_utility
