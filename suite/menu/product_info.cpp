/*
 * Lists the products in a popup and opens the help page of the one picked, until Esc. The list
 * index doubles as the help topic number, which ties the rows to the order of the topics in
 * pinfo.kst.
 */
#include "suite/menu/product_info.h"

#include "screen/help.h"
#include "screen/menu.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/menu/product_list.h"

using namespace screen;

namespace menu {

namespace {

constexpr const char* heading = "KEST Publishing Product Information";

}  // namespace

void product_information() {
    const int background = screen_colour(2);
    Window* window = popup_create(23, 80, 0, background, nullptr, background);
    if (window == nullptr) return;
    help_set_file(product_help_file);
    popup_print(window, 2, 23, heading, background);
    if (popup_show(window, 1, 0) != 0) {
        popup_free(window);
        return;
    }

    // One slot more than there are products, for the null text that ends the list.
    MenuItem items[product_count + 1];
    for (int i = 0; i < product_count; ++i) items[i] = MenuItem{product_text(i), i};
    items[product_count] = MenuItem{nullptr, -1};

    int current = 0;
    for (;;) {
        const int chosen = menu_pick({.item_column = 2,
                                      .initial_item = current,
                                      .highlight_attribute = screen_colour(7),
                                      .normal_attribute = background,
                                      .items = items});
        // Esc arrives as 27, which cannot be mistaken for an index while the list has at most 27
        // entries.
        if (chosen == 27 || chosen < 0 || chosen >= product_count) break;
        help_show(items[chosen].help_topic);
        current = chosen;
    }

    popup_hide(window);
    popup_free(window);
}

}  // namespace menu
