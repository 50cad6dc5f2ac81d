// Character redefinition (main-menu item F5): the regular and bold redefinition lists in the
// redefinition window, the single-character prompts and the range list.
#pragma once

#include <string>
#include <vector>

#include "printer_files/controls_format.h"

namespace drivers_utility {

// The lists as rows of text, every byte a glyph: the regular heading, two entries a row, the bold
// heading and the bold entries. A full table needs 262 rows.
std::vector<std::string> redefinition_lines(const printer_files::ControlsSection& section);

// The range list's heading and the item of range k (1-4).
std::string range_heading();
std::string range_item_text(int k, const printer_files::RangeRedefinition& range);

// Edits the four ranges in menu 4 until Esc; true when a range was chosen.
bool range_list(printer_files::ControlsSection& section);

// Main-menu item F5: selects a printer, shows its lists and edits them; when anything changed,
// asks " Save these Redefinitions ? <Y/N> : " (Esc goes back to the lists with the same tables, Y
// saves the section with the codes rebuilt from the escape code window, N writes nothing).
int redefine_screen();

}  // namespace drivers_utility
