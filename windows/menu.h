// Numbered menus: a framed window with a title row and one item per row, and the engine that moves
// the highlight bar and returns the choice.
#pragma once

#include <cstdint>

namespace windows {

constexpr int menu_count = 20;

struct MenuEntry {
    int16_t slot = -1;        // window slot of the menu, -1 until first built
    int16_t rows = 0;         // buffer rows: title row plus the most items
    int16_t width = 0;        // buffer and view columns
    int16_t item_count = 0;   // items added since the menu was last begun
    int16_t screen_row = 0;   // interior position when the engine places it
    int16_t screen_column = 0;
    int16_t title_background = 0, title_foreground = 0;  // role 1: title row and frame
    int16_t item_background = 0, item_foreground = 0;    // role 2: items
    int16_t bar_background = 0, bar_foreground = 0;      // role 4: bar in colour mode
};

extern MenuEntry menu_table[menu_count];

// Flags of menu_run and menu_engine.
enum MenuFlags : int {
    menu_function_keys = 1,  // F1..F10 choose items 1..10
    menu_caller_shown = 2,   // the caller placed and showed the window
    menu_stay_shown = 4,     // leave the window shown after the choice
};
constexpr int no_preset_key = -1;

// The help hook of the engine (Alt-H): window and current item.
using MenuHelpHook = void (*)(int window, int item);
// The hook of the menu that ran last (null before the first), with its window and current item;
// the yes/no question calls it on Alt-H.
extern MenuHelpHook menu_help_hook;
void menu_help_call();

// The help line every menu shows without one of its own.
extern const char menu_default_help[];

// Fills a menu's entry (its window is built on first use).
void menu_define(int menu, int rows, int width, int screen_row, int screen_column,
                 int title_background, int title_foreground, int item_background,
                 int item_foreground, int bar_background, int bar_foreground);
// Kernel window of a menu, building it if needed; -1 when it has none.
int menu_window(int menu);

void menu_begin(int menu, const char* title);
// Adds an item in the row after the last; false when the menu's rows are full (nothing written).
bool menu_add(int menu, const char* text);
// Shows the help line and runs the engine on the menu. The chosen item, 0 for Esc.
int menu_run(int menu, int count, int first, int flags, int preset_key, const char* help);
// The engine itself, for a window at the given place.
int menu_engine(int window, int screen_row, int screen_column, int width, int count, int first,
                int flags, int preset_key, MenuHelpHook help);
void menu_help(int window, int item);

}  // namespace windows
