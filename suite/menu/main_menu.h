// The suite's main menu.
#pragma once

namespace menu {

// Results of the main menu, which qpmain ends with as its exit code.
enum MainMenuResult : int {
    main_menu_designer = 0,      // start the forms designer
    main_menu_drivers = 3,       // start the print driver utility
    main_menu_exit = 27,         // Esc: end the suite
    main_menu_no_window = -1,    // the menu window could not be made (exit code 255)
};

// Draws the frame screen (date, time, title, status bar) behind the menu.
void main_menu_draw_frame();

// Runs the main menu until an item ends it, writes qp3param when the designer was chosen, clears
// the screen and gives the result.
int main_menu();

}  // namespace menu
