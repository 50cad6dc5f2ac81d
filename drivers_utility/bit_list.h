// The three bit-set lists of the Change Printer Driver Screen: each item stands for one bit of a
// word, marked Y or N, and choosing an item flips its bit.
#pragma once

#include <cstdint>
#include <string>

#include "drivers_utility/field_edit.h"

namespace drivers_utility {

enum class BitList {
    special_controls,  // CONTROL: sixteen special controls
    reposition,        // REPOSITION: the printer's eight attributes
    letter_quality,    // LTR. QUAL.: the printer's eight attributes
};

// The list a field type opens (field_special_controls, field_reposition, field_letter_quality).
BitList bit_list_of(FieldType type);

// The text of item n (1-based): the list's format with the item's text, the mark Y or N at
// column 18.
std::string bit_list_item(BitList list, int n, const std::string& text, bool set);

// Runs the list on menu 1 against the word, writing each new value in the field's place. The
// attribute lists read the current printer's attribute names from quillpad.tbl and are not shown
// when it cannot be opened. The last item chosen, 0 when none was or the list could not be built.
int bit_list(BitList list, uint16_t& word, const Field& where);

}  // namespace drivers_utility
