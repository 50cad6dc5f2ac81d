// The main menu of drvdesk and the screens behind its items.
#pragma once

namespace drivers_utility {

// One main-menu item: its text and the screen it runs.
struct MainMenuItem {
    const char* text;
    int (*screen)();
};
constexpr int main_menu_item_count = 8;
extern const MainMenuItem main_menu_items[main_menu_item_count];

extern const char main_menu_help[];

// Runs the main menu until Esc. After every item the main window's cursor is hidden,
// quillpad.sys is updated and the main window is cleared from row 2 on.
void main_menu_loop();

}  // namespace drivers_utility
