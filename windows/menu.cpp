/*
 * Keeps a table of numbered menus, each with a window holding the title in row 0 and item n in row
 * n, and moves a highlight bar over the items until one is chosen. A menu is defined first, then
 * begun, which builds its window when there is none yet, then filled item by item and run. The
 * engine works on a window rather than a menu number, so it can also serve a window its caller
 * placed. It leaves its help hook, window and current item behind, so help can still be asked for
 * after it has returned.
 */
#include "windows/menu.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "windows/keys.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace windows {

MenuEntry menu_table[menu_count];
MenuHelpHook menu_help_hook = nullptr;
const char menu_default_help[] =
    "[\x18][\x19]:Move Menu-Bar             [Enter]:Select Menu Item           [Esc]:Exit";

namespace {

// The window and item the last menu's hook belongs to.
int help_window = -1;
int help_item = 0;

constexpr int area_cursor_to_row_end = 4;
constexpr int max_view_rows = 10;

// Guards the indexing of menu_table.
bool valid_menu(int menu) { return menu >= 0 && menu < menu_count; }

}  // namespace

void menu_help_call() {
    if (menu_help_hook != nullptr) menu_help_hook(help_window, help_item);
}

// Leaves slot and item_count alone. Once the window exists, new colours and sizes here do not
// rebuild it, although later runs use the new position and width.
void menu_define(int menu, int rows, int width, int screen_row, int screen_column,
                 int title_background, int title_foreground, int item_background,
                 int item_foreground, int bar_background, int bar_foreground) {
    if (!valid_menu(menu)) return;
    MenuEntry& m = menu_table[menu];
    m.rows = static_cast<int16_t>(rows);
    m.width = static_cast<int16_t>(width);
    m.screen_row = static_cast<int16_t>(screen_row);
    m.screen_column = static_cast<int16_t>(screen_column);
    m.title_background = static_cast<int16_t>(title_background);
    m.title_foreground = static_cast<int16_t>(title_foreground);
    m.item_background = static_cast<int16_t>(item_background);
    m.item_foreground = static_cast<int16_t>(item_foreground);
    m.bar_background = static_cast<int16_t>(bar_background);
    m.bar_foreground = static_cast<int16_t>(bar_foreground);
}

int menu_window(int menu) {
    if (!valid_menu(menu)) return -1;
    MenuEntry& m = menu_table[menu];
    // A failed creation leaves slot at -1, so the next call tries again.
    if (m.slot == -1) {
        int slot = menu_window_create(m.rows, m.width, m.title_background, m.title_foreground,
                                      m.item_background, m.item_foreground, m.bar_background,
                                      m.bar_foreground);
        if (slot < 0) return -1;
        m.slot = static_cast<int16_t>(slot);
    }
    return slot_window(m.slot);
}

void menu_begin(int menu, const char* title) {
    int w = menu_window(menu);
    if (w < 0) return;
    win_clear(w);
    win_use_role(w, 1);
    win_puts_at(w, 0, 0, title);
    // Role 2 stays selected on return, so the items menu_add writes next come out in the item
    // colours and not in those of the title.
    win_use_role(w, 2);
    menu_table[menu].item_count = 0;
}

bool menu_add(int menu, const char* text) {
    int w = menu_window(menu);
    if (w < 0) return false;
    MenuEntry& m = menu_table[menu];
    // Row 0 belongs to the title, so a menu of 10 rows takes 9 items.
    if (m.item_count + 1 >= m.rows) return false;
    // Counted before writing, which makes the item number equal to its row; the engine relies on
    // that when it places the bar.
    ++m.item_count;
    win_puts_at(w, m.item_count, 0, text);
    return true;
}

// Does not build a window as menu_begin does. The number of items comes from count, not from
// item_count.
int menu_run(int menu, int count, int first, int flags, int preset_key, const char* help) {
    if (!valid_menu(menu)) return 0;
    const MenuEntry& m = menu_table[menu];
    int w = m.slot == -1 ? -1 : slot_window(m.slot);
    if (w < 0) return 0;  // a menu without a window shows nothing and cannot be chosen from
    int status = status_window();
    // Role 5 of the status window borrows the menu's title colours while the help line is drawn,
    // then goes back to 7 and 1, the pair status_clear sets.
    win_colour(status, 5, m.title_background, m.title_foreground);
    win_use_role(status, 5);
    help_line(help != nullptr ? help : menu_default_help);
    win_colour(status, 5, 7, 1);
    return menu_engine(w, m.screen_row, m.screen_column, m.width, count, first, flags, preset_key,
                       menu_help);
}

// Returns the chosen item, 1 to count, or 0 for Esc.
int menu_engine(int w, int screen_row, int screen_column, int width, int count, int first,
                int flags, int preset_key, MenuHelpHook help) {
    // The bar needs an item to stand on, and clamp below needs an upper bound of at least 1.
    if (count < 1) count = 1;
    if ((flags & menu_caller_shown) == 0) {
        // One row more than the items, for the title, up to ten: 5 items give 6 rows, 30 give 10.
        win_place(w, screen_row, screen_column, std::min(count + 1, max_view_rows), width);
        win_show(w);
    }
    int place_row = 0, place_column = 0, origin_row = 0, origin_column = 0, view_rows = 0,
        view_columns = 0;
    // Read back instead of assumed, since the caller may have placed the window with another view.
    // At least 1 is kept because the paging below divides by view_rows.
    win_get_place(w, place_row, place_column, origin_row, origin_column, view_rows, view_columns);
    if (view_rows < 1) view_rows = 1;
    const int half = view_rows / 2;
    int level = 0;
    win_get_level(w, level);
    win_set_level(w, 255);

    int current = std::clamp(first, 1, count);
    // Visits a row half a view above the starting item before the loop goes to the item itself:
    // for item 12 with half 5, row 7 and then row 12.
    if (current > 1) win_goto(w, std::max(0, current - half), 0);
    const int bar_role = colour_mode() ? 4 : 5;
    int shown = 0;  // the item the bar stands on, 0 before the first paint
    bool preset = preset_key != no_preset_key;

    // Repaints from the cursor on, so it works only while the cursor is still on the item the bar
    // is leaving. The loop therefore calls it before win_goto.
    auto remove_bar = [&] { win_fill(w, 0, 2, width, area_cursor_to_row_end); };
    // The window is hidden only if the engine showed it and was not asked to leave it. The level
    // is given back except after a function key choice, which leaves it at 255.
    auto leave = [&](int result, bool restore_level) {
        remove_bar();
        if ((flags & (menu_caller_shown | menu_stay_shown)) == 0) win_hide(w);
        if (restore_level) win_set_level(w, level);
        return result;
    };

    menu_help_hook = help;
    help_window = w;
    for (;;) {
        if (current != shown && shown != 0) remove_bar();
        // Goes by way of the title row, so that a view following the cursor takes in the title
        // along with item 1.
        if (current == 1) win_goto(w, 0, 0);
        win_goto(w, current, 0);
        win_fill(w, 0, bar_role, width, area_cursor_to_row_end);
        shown = current;
        help_item = current;

        int ascii = 0, scan = 0;
        if (preset) {
            preset = false;
            // A preset of 0 stands for an extended key whose 0 has already been read, so only its
            // scan code is fetched. Another preset acts like a typed character: Enter chooses the
            // first item at once.
            if (preset_key == 0)
                scan = get_key();
            else
                ascii = preset_key;
        } else {
            ascii = read_key(scan);
        }

        switch (ascii) {
        case key::enter: return leave(current, true);
        case key::esc: return leave(0, true);
        case key::space:
        case key::tab:
        case key::backspace: sound_wrong_key(); continue;
        default: break;
        }
        switch (scan) {
        // Up and Down wrap round: Up from item 1 goes to the last.
        case platform::scan::up: current = current > 1 ? current - 1 : count; break;
        case platform::scan::down: current = current < count ? current + 1 : 1; break;
        case platform::scan::home:
        case platform::scan::ctrl_home: current = 1; break;
        case platform::scan::end:
        case platform::scan::ctrl_end: current = count; break;
        case platform::scan::ctrl_page_up:
            // Moves by a view plus current % view_rows, then falls through for another half view:
            // with 10 view rows, item 27 goes to 27 - 17 = 10 and then to 5. The downward case
            // mirrors it: 12 goes to 24 and then 29.
            current = std::max(1, current - (view_rows + current % view_rows));
            [[fallthrough]];
        case platform::scan::page_up: current = std::max(1, current - half); break;
        case platform::scan::ctrl_page_down:
            current = std::min(count, current + view_rows + current % view_rows);
            [[fallthrough]];
        case platform::scan::page_down: current = std::min(count, current + half); break;
        case platform::scan::alt_h:
            if (help != nullptr) help(w, current);
            break;
        default:
            // F3 chooses item 3 without moving the bar there, and only if the menu has that many
            // items.
            if ((flags & menu_function_keys) != 0 && scan >= platform::scan::f1 &&
                scan <= platform::scan::f10 && scan - platform::scan::f1 + 1 <= count)
                return leave(scan - platform::scan::f1 + 1, false);
            sound_wrong_key();
            break;
        }
    }
}

void menu_help(int window, int item) {
    int menu = -1;
    // Turns the window back into its menu number, as the hook is given only the window. Menus not
    // built yet are passed over.
    for (int i = 0; i < menu_count && menu < 0; ++i)
        if (menu_table[i].slot != -1 && slot_window(menu_table[i].slot) == window) menu = i;
    if (menu < 0) message_box("Cannot find menu # - internal error");
    if (menu != 0) {
        message_box("Unknown menu number - fix it , Elwin.");
        return;
    }
    help_request("T", item);
    const MenuEntry& m = menu_table[0];
    int status = status_window();
    // The status window is held while it is recoloured, then released and refreshed once.
    win_hold(status);
    win_colour(status, 5, m.title_background, m.title_foreground);
    win_goto(status, 0, 0);
    win_fill(status, 0, 5, 80, 0);
    win_release(status);
    win_refresh(status);
}

}  // namespace windows
