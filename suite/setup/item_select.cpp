/*
 * Moves a highlight over the items of a menu window and turns the key that ends the loop into a
 * result: an index from 0 up for an item, a negative number for Esc or an extra key.
 */
#include "suite/setup/item_select.h"

#include <algorithm>

#include "screen/keys.h"
#include "screen/screen.h"

using namespace screen;

namespace setup {

int item_select(const ItemMenu& menu, int& current, std::initializer_list<int> extra_keys) {
    // The remembered position may not fit this menu; the menu needs at least one item for the
    // range to be valid.
    current = std::clamp(current, 0, menu.count - 1);
    for (;;) {
        auto draw = [&](int attribute) {
            popup_print(menu.window, menu.first_row + current, menu.column, menu.items[current], attribute);
        };
        draw(screen_colour(7));
        int key = wait_key();
        // The highlight is removed before the key is judged, so none of the returns leaves it
        // behind.
        draw(menu.window->attribute);
        if (key == key_enter) return current;
        if (key >= key_f1 && key < key_f1 + menu.count) {
            current = key - key_f1;
            return current;
        }
        if (key == key_up && current > 0) --current;
        if (key == key_down && current + 1 < menu.count) ++current;
        if (key == key_esc || std::find(extra_keys.begin(), extra_keys.end(), key) != extra_keys.end()) return -key;
    }
}

}  // namespace setup
