/*
 * Fills the menu slot code_list_menu with numbered lines, borrows that menu's window to show them,
 * and waits for one key.
 */
#include "drivers_utility/credits.h"

#include <cstdio>

#include "drivers_utility/startup.h"
#include "platform/keyboard.h"
#include "windows/menu.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

const char* const credits_names[credits_count] = {"Window Kernel", "Printer Files", "Features Screen",
                                                  "Escape Codes", "Redefinitions"};

void show_credits() {
    windows::menu_begin(code_list_menu, "  Quillpad Credits ");
    for (int i = 0; i < credits_count; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, " %d.%s              ", i + 1, credits_names[i]);
        windows::menu_add(code_list_menu, line);
    }
    const windows::MenuEntry& m = windows::menu_table[code_list_menu];
    int w = windows::menu_window(code_list_menu);
    // Without a window there is nothing to show, and the function returns before it would wait for
    // a key.
    if (w < 0) return;
    win_set_level(w, 255);
    win_place(w, m.screen_row, m.screen_column, m.item_count + 1, m.width);
    win_show(w);
    platform::key_read();
    win_hide(w);
    // The level raised to 255 for display is set to 100 once the window is hidden.
    win_set_level(w, 100);
}

}  // namespace drivers_utility
