// The selection loop of the setup screens' menus: items on consecutive rows of a shown window,
// the current one drawn in role 7.
#pragma once

#include <initializer_list>

#include "screen/popup.h"

namespace setup {

struct ItemMenu {
    screen::Window* window;
    const char* const* items;  // count texts, drawn at (first_row + i, column)
    int count;
    int first_row;
    int column;
};

// Reads keys until an item is chosen: Enter chooses the current item, F1 to F<count> choose their
// item at once (it becomes current), Up and Down move without wrapping, other keys are ignored.
// The chosen item's index; or, for Esc and each of the extra keys, the negated key code.
int item_select(const ItemMenu& menu, int& current, std::initializer_list<int> extra_keys = {});

}  // namespace setup
