// Choosing the printer to work on from the "Available Printers" pick list.
#pragma once

#include <vector>

#include "printer_files/printer_record.h"

namespace drivers_utility {

// The printer pick list (menu 3) holds this many printers; a table never grows past it here.
constexpr int printer_list_max = 100;

// Fills menu 3 with the printers of quillpad.tbl (at most the 100 it holds) and returns the number
// listed, or the table_list result when the table cannot be read. slots, when given, receives the
// controls slot of each printer listed.
int printer_list_fill(std::vector<int>* slots = nullptr);

// Lists the printers of quillpad.tbl in menu 3, opening on the current printer, with the help line
// (the menus' own when none), and reads the one chosen into record; it becomes the current
// printer and its name is shown in the main window. When another user changed the table while it
// was listed (its stamp), the list is shown again before the choice is taken. The printer's number
// (1-based), or 0 for Esc, an empty table or a table that cannot be read (its message shown).
int printer_select(printer_files::PrinterRecord& record, const char* help = nullptr);

// Shows a printer's name at row 1, column 24 of the main window.
void printer_name_show(const printer_files::PrinterRecord& record);

}  // namespace drivers_utility
