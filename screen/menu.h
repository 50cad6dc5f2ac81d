// The general vertical menu in a pop-up window.
#pragma once

// One entry of an item table; the table ends with an entry whose text is null.
struct MenuItem {
    const char* text;  // shown exactly, trailing blanks included
    int help_topic;    // topic for Alt-H, -1 for none
};

// Options of MenuParams.
constexpr int menu_blank_lines = 2;      // a blank line between items
constexpr int menu_function_keys = 4;    // F1 to F10 choose items 0 to 9 at once
constexpr int menu_leave_on_screen = 8;  // the window stays on the screen when the menu ends

struct MenuParams {
    int frame_style;          // 0 blank, 1 single line, 2 double line
    int item_column;          // window column where every item starts
    int first_item_row;       // window row of item 0
    int reserved;
    const char* title;        // or null
    int initial_item;
    int options;              // menu_blank_lines | menu_function_keys | menu_leave_on_screen
    int right;                // screen edges of the window; any negative: centred
    int bottom;
    int left;
    int top;
    int highlight_attribute;  // the current item
    int normal_attribute;     // window, frame, title and other items
    const MenuItem* items;
};

// The 0-based index of the chosen item; 27 for Esc; -1 when the window could not be made.
int menu_pick(const MenuParams& params);
