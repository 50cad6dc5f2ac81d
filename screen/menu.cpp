// menu_pick: a vertical list of items in a pop-up window, chosen with the arrows and Enter or at
// once with a function key.
#include <cstring>
#include <string>

#include "screen/help.h"
#include "screen/menu.h"
#include "screen/popup.h"
#include "screen/screen.h"

namespace screen {

// Returns the index of the chosen item, 27 for Esc, or -1 when the window cannot be created or
// shown. Each pass of the loop redraws the old and new items and then waits for one key.
int menu_pick(const MenuParams& p) {
    int spacing = (p.options & menu_blank_lines) ? 2 : 1;
    int n = 0;
    int widest = 0;
    // The item whose text is null ends the list; a null list counts as empty.
    if (p.items != nullptr) {
        for (; p.items[n].text != nullptr; ++n) {
            int len = static_cast<int>(std::strlen(p.items[n].text));
            if (len > widest) widest = len;
        }
    }

    int top = p.top, left = p.left, bottom = p.bottom, right = p.right;
    // One negative edge is enough to have all four computed. Three items without blank lines give
    // height 6, so on 25 rows top is 9 and bottom 15.
    if (top < 0 || left < 0 || bottom < 0 || right < 0) {
        int screen_rows, screen_columns;
        screen_size(screen_rows, screen_columns);
        int height = n * spacing + 3, width = widest + 5;
        top = (screen_rows - height) / 2;
        left = (screen_columns - width) / 2;
        bottom = top + height;
        right = left + width;
    }

    // The edges are inclusive, hence the + 1: rows 9 to 15 make 7.
    Window* w = popup_create(bottom - top + 1, right - left + 1, p.frame_style, p.normal_attribute, p.title,
                             p.normal_attribute);
    if (w == nullptr) return -1;
    auto item_row = [&](int i) { return p.first_item_row + spacing * i; };
    for (int i = 0; i < n; ++i) popup_print(w, item_row(i), p.item_column, p.items[i].text, p.normal_attribute);
    if (popup_show(w, top, left) != 0) {
        popup_free(w);
        return -1;
    }

    auto draw_item = [&](int i, int attribute) {
        if (i >= 0 && i < n) popup_print(w, item_row(i), p.item_column, p.items[i].text, attribute);
    };

    int current = p.initial_item;
    // In this order an empty list gives -1 first and then 0.
    if (current >= n) current = n - 1;
    if (current < 0) current = 0;
    int previous = current;
    int result = 0;
    for (;;) {
        // The highlight is drawn second, so it wins when previous and current are the same item.
        draw_item(previous, p.normal_attribute);
        draw_item(current, p.highlight_attribute);
        previous = current;
        int key = wait_key();
        if (key == key_enter) {
            result = current;
            break;
        }
        if (key == key_esc) {
            result = 27;
            break;
        }
        if (key == key_up) {
            if (current > 0) --current;
        } else if (key == key_down) {
            // Down wraps from the last item to the first, while Up stops at the first.
            current = current + 1 < n ? current + 1 : 0;
        } else if (key == key_home) {
            current = 0;
        } else if (key == key_end) {
            current = n > 0 ? n - 1 : 0;
        } else if (key >= key_f1 && key <= key_f10) {
            // F3 (317) gives 2, the third item, and picks it at once without moving the highlight.
            int k = key - key_f1;
            if ((p.options & menu_function_keys) && k < n) {
                result = k;
                break;
            }
        } else if (key == key_alt_h) {
            if (current < n) help_show(p.items[current].help_topic);
        }
    }

    // Matters with menu_leave_on_screen: the list stays visible without a highlighted item.
    draw_item(previous, p.normal_attribute);
    if (!(p.options & menu_leave_on_screen)) popup_hide(w);
    popup_free(w);
    return result;
}

}  // namespace screen
