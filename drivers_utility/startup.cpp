/*
 * Settles the video mode and builds the windows and menus the program works in. video_mode_choose
 * takes the mode from the stored file, the display or a question on the console; windows_build
 * creates the status lines, menus and form windows. Both leave their results in the shared utility
 * state, the windows as slot numbers. The status windows come first because the program title is
 * written into one of them, and the full redraw follows once the windows are placed.
 */
#include "drivers_utility/startup.h"

#include "drivers_utility/main_menu.h"
#include "drivers_utility/printer_select.h"
#include "drivers_utility/quillpad_sys.h"
#include "drivers_utility/utility_state.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "windows/keys.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {

// The 80-column text modes: 2 and 3 on colour adapters, 7 on monochrome ones.
bool usable_mode(int mode) { return mode == 2 || mode == 3 || mode == 7; }

int ask_colour_monitor() {
    for (;;) {
        platform::console_write("\r\nDo you have a Color monitor? <Y/N> : ");
        windows::sound(1200, 10000);
        for (;;) {
            platform::Key k = platform::key_read();
            if (k.ascii == 0) continue;  // an extended key is ignored
            if (k.ascii == 'Y' || k.ascii == 'y') return 3;
            if (k.ascii == 'N' || k.ascii == 'n') return 2;
            // Leaves only the inner loop, so a wrong key brings the question and the beep again,
            // while an extended key just keeps waiting.
            break;
        }
    }
}

// A window of the table made at start; the console bell when it cannot be made.
int window_make(int rows, int columns, int b1, int f1, int b2, int f2, const char* title) {
    // The caller gets this slot number, not the window handle; slot_window turns one into the
    // other.
    int slot = windows::slot_next();
    if (windows::form_window_create(slot, rows, columns, win_frame_double, b1, f1, b2,
                                    f2) != 1) {
        platform::console_write("\a");
        return -1;
    }
    if (title != nullptr) win_title(windows::slot_window(slot), title);
    return slot;
}

void program_title_show() {
    int w = windows::slot_window(windows::top_line_slot);
    if (w < 0) return;
    constexpr const char* title = "Quillpad DriverDesk  -  Print Driver Utility";
    // sizeof on the literal counts the closing zero, hence the - 1; on the pointer title it would
    // give the size of a pointer. The 44 characters start at column (80 - 44) / 2 = 18.
    constexpr int length = sizeof "Quillpad DriverDesk  -  Print Driver Utility" - 1;
    win_paint(w, 5);
    win_puts_at(w, 0, (80 - length) / 2, title);
}

}  // namespace

void video_mode_choose() {
    QuillpadSys sys;
    bool stored = quillpad_sys_read(sys);
    if (stored) {
        utility.current_printer = sys.current_printer;
        utility.kept_value = sys.kept_value;
    }
    // A display already in mode 7 wins over the stored mode, but only when the file could be read.
    // The question is also asked when the file holds a mode other than 2, 3 or 7; its printer and
    // kept value are used even then.
    int mode;
    if (stored && platform::video_mode() == 7)
        mode = 7;
    else if (stored && usable_mode(sys.video_mode))
        mode = sys.video_mode;
    else
        mode = ask_colour_monitor();
    utility.video_mode = mode;
    windows::colour_video_mode = mode;
    platform::video_set_mode(mode);
}

void windows_build() {
    using namespace windows;
    status_windows_create();
    program_title_show();

    menu_define(main_menu, 9, 32, 8, 22, 1, 14, 1, 15, 7, 1);
    menu_define(code_list_menu, 17, 20, 5, 29, 1, 14, 1, 15, 7, 1);
    // Printer n goes to row n, so 100 printers need 101 rows.
    menu_define(printer_list_menu, printer_list_max + 1, 33, 10, 23, 1, 14, 1, 15, 7, 1);
    menu_define(range_list_menu, 9, 48, 5, 16, 1, 14, 1, 15, 7, 1);
    menu_begin(main_menu, " Quillpad DriverDesk Menu ");
    for (const MainMenuItem& item : main_menu_items) menu_add(main_menu, item.text);
    win_frame(menu_window(main_menu), win_frame_double);
    menu_begin(printer_list_menu, "");
    win_frame(menu_window(printer_list_menu), win_frame_double);
    win_title(menu_window(printer_list_menu), "Available Printers");

    utility.main_window_slot = window_make(21, 78, 0, 2, 0, 10, nullptr);
    // On failure window_make has already rung the bell; start-up goes on and only the setting up
    // of this window is skipped.
    if (utility.main_window_slot >= 0) {
        int w = main_window();
        win_set_level(w, 150);
        win_cursor_type(w, win_cursor_underline);
        form_window_place(utility.main_window_slot, 2, 1, 21, 78);
    }
    // Both windows are taller than the 25-row screen, so only a part can show at a time; they are
    // made here but not placed.
    utility.escape_window_slot = window_make(61, 250, 1, 1, 4, 11, "Change Escape Codes");
    utility.redefinition_window_slot = window_make(120, 60, 0, 12, 0, 11, "Redefine Characters");

    form_window_place(status_slot, 24, 0, 1, 80);
    win_update_on();
    lock_wait_install();
}

}  // namespace drivers_utility
