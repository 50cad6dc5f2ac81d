// Main-menu item F6 "Copy a Printer": a new last printer that starts as an exact copy of an
// existing one under a new name.
#pragma once

namespace drivers_utility {

extern const char copy_printer_help[];
// The message when the table holds as many printers as the pick list.
extern const char printer_list_full_text[];

// Runs the screen, copying one printer after another until Esc in the printer list, or until the
// table holds printer_list_max printers (the message, before the list). 0 when the user leaves the
// list with Esc, 1 after Esc at the name or a message.
int copy_printer();

}  // namespace drivers_utility
