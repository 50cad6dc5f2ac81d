/*
 * Runs the menu and the chosen screen in turn until the menu returns no valid item. The screens
 * share state through utility, whose current_printer and kept_value go to quillpad_sys_update
 * after each one, before the window is cleared for the menu.
 */
#include "drivers_utility/main_menu.h"

#include "drivers_utility/change_driver_screen.h"
#include "drivers_utility/copy_printer.h"
#include "drivers_utility/delete_printers.h"
#include "drivers_utility/escape_codes_screen.h"
#include "drivers_utility/features_screen.h"
#include "drivers_utility/limit_printer_list.h"
#include "drivers_utility/quillpad_sys.h"
#include "drivers_utility/redefine_screen.h"
#include "drivers_utility/startup.h"
#include "drivers_utility/transfer_drivers.h"
#include "drivers_utility/utility_state.h"
#include "windows/menu.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

// The position decides what runs: choice 3 calls the third entry, so each [F] text must stay in
// the row of its number.
const MainMenuItem main_menu_items[main_menu_item_count] = {
    {" [F1]  Limit Printers List", limit_printer_list},
    {" [F2]  Available Features ", features_screen},
    {" [F3]  Change Driver      ", change_driver_screen},
    {" [F4]  Change Escape Codes", escape_codes_screen},
    {" [F5]  Redefine Characters", redefine_screen},
    {" [F6]  Copy a Printer     ", copy_printer},
    {" [F7]  Delete Printer     ", delete_printers},
    {" [F8]  Transfer Drivers   ", transfer_drivers},
};

const char main_menu_help[] =
    "[\x18][\x19]:Move Menu-Bar             [Enter]:Select Menu Item           [Esc]:Exit";

void main_menu_loop() {
    int item = 1;
    for (;;) {
        int choice = windows::menu_run(main_menu, main_menu_item_count, item,
                                       windows::menu_function_keys, windows::no_preset_key,
                                       main_menu_help);
        if (choice < 1 || choice > main_menu_item_count) return;
        // Reopens the menu with the bar on the item just run.
        item = choice;
        // The screen's result is ignored; a failed screen returns to the menu like any other.
        main_menu_items[choice - 1].screen();

        int w = main_window();
        win_cursor_type(w, win_cursor_hidden);
        quillpad_sys_update(utility.current_printer, utility.kept_value);
        if (win_goto(w, 2, 0) == win_done) win_fill(w, ' ', 2, 0, win_area_to_end);
    }
}

}  // namespace drivers_utility
