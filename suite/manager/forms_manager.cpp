/*
 * Sets up the screen, the forms list and the key legend, then runs a loop that shows the menu,
 * looks up the command for the choice and calls it. One FormsManager holds the state and is passed
 * by reference to the menu, the commands and the clean-up, so what a command changes there is seen
 * by the next round. The loop ends on a confirmed Esc, a negative menu result or a command that
 * returns forms_manager_load, and each of these goes through finish.
 */
#include "suite/manager/forms_manager.h"

#include <cstdlib>
#include <string>

#include "common/safe_file.h"
#include "common/text.h"
#include "platform/video.h"
#include "screen/drive_prompt.h"
#include "screen/help.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/screen.h"
#include "suite/catalogue/list_rows.h"
#include "suite/catalogue/list_window.h"
#include "suite/manager/commands.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace manager {

namespace {

// The F10 row stands at index 9 and carries the number 9 on both pages, so the single constant
// more_options_item serves either page. A null text closes each page.
const MenuItem page_items[2][11] = {
    {{"F1 Load Form & Edit ", 0},
     {"F2 Copy Form From/To", 1},
     {"F3 Move Form From/To", 2},
     {"F4 Delete Form      ", 3},
     {"F5 Sort Listing     ", 4},
     {"F6 Filter Forms     ", 5},
     {"F7 Change Directory ", 6},
     {"F8 View Form        ", 7},
     {"F9 Scroll/View List ", 8},
     {"F10 More Options -> ", 9},
     {nullptr, -1}},
    {{"F1 Backup Forms     ", 10},
     {"F2 Restore Forms    ", 11},
     {"F3 Close FormSet   ", 12},
     {"F4 Open FormSet    ", 13},
     {"F5 Update Categories", 14},
     {"F6 View Categories  ", 15},
     {"F7 Print List       ", 16},
     {"F8 Reorganize Forms ", 17},
     {"F9 Scroll/View List ", 8},
     {"F10 More Options -> ", 9},
     {nullptr, -1}},
};

constexpr int more_options_item = 9;

// std::exit does not unwind the stack, so neither finish nor the destructors of the callers'
// locals run. The flush comes first because nothing after the exit returns here.
[[noreturn]] void end_program(const char* text) {
    if (text != nullptr) platform::console_write(text);
    platform::video_flush();
    std::exit(1);
}

int menu(const FormsManager& m) {
    help_set_file("forg.kst");
    MenuParams p{};
    p.frame_style = 1;
    p.item_column = 1;
    p.first_item_row = 1;
    p.title = nullptr;
    p.initial_item = m.item;
    p.options = menu_function_keys | menu_leave_on_screen;
    p.top = 1;
    p.bottom = 12;
    p.left = 58;
    p.right = 79;
    p.highlight_attribute = screen_colour(7);
    p.normal_attribute = 0x1F;
    p.items = page_items[m.page];
    return menu_pick(p);
}

// " Exit the Quillpad's Forms Manager (Y/N) ? " with Y preset: true to leave.
bool exit_question() {
    std::string value = "Y";
    const int key =
        message_field(" Exit the Quillpad's Forms Manager (Y/N) ? ", value, "A", {key_enter, key_esc, 'Y'}, -1, 0x70);
    // The key is tested as well as the value because the field starts as Y, which alone would not
    // tell Esc from consent.
    return key != key_esc && (value == "Y" || value == "y");
}

void start(FormsManager& m) {
    m.categories = popup_create(22, 22, 0, screen_colour(2), nullptr, screen_colour(2));
    drive_error_install();
    lock_wait_install();
    screen_init();
    clear_screen();
    help_set_file("forg.kst");

    m.settings.directory.clear();
    refresh_disk_figures(m.settings);
    dir_slash(m.settings.directory, true);
    // The filter and sort key have to be set before forms_load and list_build_rows, which both
    // receive these settings.
    m.settings.filter = "ANY";
    m.settings.sort_key = "NAME";
    status_panel_labels();
    status_panel_values(m.settings);

    m.list.window = list_window_create();
    if (m.list.window == nullptr) end_program("Error creating window, probably not enough memory...\n");
    m.legend = msgline_create(24, 80, 0x1B);
    if (m.legend == nullptr) {
        clear_screen();
        end_program(nullptr);
    }
    msgline_set(m.legend, " ALT+H=Help              Enter=Select command                          ESC=Exit");
    msgline_show(m.legend);

    if (forms_load(m.settings, m.list) != 0) end_program("error creating forms list..\n");
    list_build_rows(m.list, m.settings);
    list_home(m.list);
    list_redraw(m.list);
    popup_show(m.list.window, 1, 0);
    status_panel_values(m.settings);
}

// Outlives each FormsManager. Callers get a reference to this string, so a later run that reaches
// finish changes what they see.
std::string last_directory;

void finish(FormsManager& m) {
    last_directory = m.settings.directory;
    popup_free(m.list.window);
    // Cleared so that forms_release is not handed a list that still points to the freed window.
    m.list.window = nullptr;
    forms_release(m.list);
    msgline_hide(m.legend);
    msgline_free(m.legend);
    popup_free(m.categories);
    clear_screen();
}

}  // namespace

void reload_list(FormsManager& m) {
    forms_load(m.settings, m.list);
    list_build_rows(m.list, m.settings);
    // The position is reset after the new rows are built and before they are drawn, so the redraw
    // does not use a position from the old list.
    list_home(m.list);
    list_redraw(m.list);
    refresh_disk_figures(m.settings);
    status_panel_values(m.settings);
}

const std::string& forms_manager_last_directory() { return last_directory; }

int forms_manager() {
    FormsManager m;
    start(m);
    int result = 0;
    for (;;) {
        const int choice = menu(m);
        if (choice < 0) break;  // no memory for the menu window
        if (choice == key_esc) {
            if (exit_question()) break;
            m.item = 0;
            continue;
        }
        if (choice == more_options_item) {
            // Turns 0 into 1 and 1 into 0; the new page starts at its first item.
            m.page = 1 - m.page;
            m.item = 0;
            continue;
        }
        const ManagerCommand command = manager_command(m.page, choice);
        if (command == nullptr) continue;
        // Stored before the command runs, so a command can still put another item in its place for
        // the next menu.
        m.item = choice;
        if (command(m) == forms_manager_load) {
            result = forms_manager_load;
            break;
        }
    }
    finish(m);
    return result;
}

}  // namespace manager
