#include "drivers_utility/printer_select.h"

#include <algorithm>
#include <string>

#include "drivers_utility/startup.h"
#include "drivers_utility/utility_state.h"
#include "platform/file_lock.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {
constexpr int name_row = 1;
constexpr int name_column = 24;
}  // namespace

void printer_name_show(const printer_files::PrinterRecord& record) {
    int w = main_window();
    // The whole name width is blanked, so that no tail of a longer name is left behind.
    const std::string blanks(printer_files::name_size, ' ');
    win_write(w, win_write_at | win_write_raw, 0, 0, name_row, name_column, blanks.c_str());
    std::string name;
    for (uint8_t b : record.name) {
        // A zero byte ends the name; a name that fills the field needs none.
        if (b == 0) break;
        name.push_back(static_cast<char>(b));
    }
    win_write(w, win_write_at | win_write_raw, 0, static_cast<int>(name.size()), name_row,
              name_column, name.c_str());
}

int printer_list_fill(std::vector<int>* slots) {
    printer_files::TableList list;
    int count = printer_files::table_list(list, utility.current_printer);
    if (count < 0) return count;
    windows::menu_begin(printer_list_menu, "");
    int listed = 0;
    for (const std::string& line : list.lines) {
        if (listed == printer_list_max || !windows::menu_add(printer_list_menu, line.c_str())) break;
        ++listed;
    }
    if (slots != nullptr) slots->assign(list.slots.begin(), list.slots.begin() + listed);
    return listed;
}

int printer_select(printer_files::PrinterRecord& record, const char* help) {
    int n = 0;
    for (;;) {
        // Taken before the table is read: a change made meanwhile shows at the next look.
        const platform::FileStamp stamp = platform::file_stamp(printer_files::table_file);
        int listed = printer_list_fill();
        if (listed < 0) {
            windows::message_box(printer_files::printer_files_message(listed).c_str());
            return 0;
        }
        if (listed == 0) return 0;
        n = windows::menu_run(printer_list_menu, listed, std::min(utility.current_printer + 1, listed), 0,
                              windows::no_preset_key, help);
        if (n == 0) return 0;
        if (platform::file_stamp(printer_files::table_file) == stamp) break;
        // Another user changed the table while it was listed: the row chosen may stand for another
        // printer now, so the list is shown again as the table is, on the same place.
        utility.current_printer = n - 1;
    }
    utility.current_printer = n - 1;
    if (printer_files::table_read_record(n, record) != static_cast<long>(printer_files::record_size)) {
        windows::message_box(printer_files::printer_files_message(printer_files::pf_tbl_read_error).c_str());
        return 0;
    }
    printer_name_show(record);
    return n;
}

}  // namespace drivers_utility
