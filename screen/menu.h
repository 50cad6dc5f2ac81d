// The general vertical menu in a pop-up window.
#pragma once

namespace screen {

// One entry of an item table; the table ends with an entry whose text is null.
struct MenuItem {
    const char* text;  // shown exactly, trailing blanks included
    int help_topic;    // topic for Alt-H, -1 for none
};

// Options of MenuParams.
constexpr int menu_blank_lines = 2;      // a blank line between items
constexpr int menu_function_keys = 4;    // F1 to F10 choose items 0 to 9 at once
constexpr int menu_leave_on_screen = 8;  // the window stays on the screen when the menu ends

// The defaults give a single-line centred window, items from row 1 and column 1, no title, item 0
// first, no options; a caller names only what differs:
//     menu_pick({.frame_style = 2, .initial_item = 3, .items = items});
struct MenuParams {
    int frame_style = 1;            // 0 blank, 1 single line, 2 double line
    int item_column = 1;            // window column where every item starts
    int first_item_row = 1;         // window row of item 0
    int reserved = 0;
    const char* title = nullptr;
    int initial_item = 0;
    int options = 0;                // menu_blank_lines | menu_function_keys | menu_leave_on_screen
    int right = -1;                 // screen edges of the window; any negative: centred
    int bottom = -1;
    int left = -1;
    int top = -1;
    int highlight_attribute = 0x70; // the current item
    int normal_attribute = 0x07;    // window, frame, title and other items
    const MenuItem* items = nullptr;
};

// The 0-based index of the chosen item; 27 for Esc; -1 when the window could not be made.
int menu_pick(const MenuParams& params);

}  // namespace screen
