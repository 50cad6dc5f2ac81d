// Main-menu item F7 "Delete Printer": tag printers in the list, confirm, and remove their records
// from quillpad.tbl and their sections from quillpad.cfg.
#pragma once

namespace drivers_utility {

extern const char delete_printers_help[];

// Runs the screen. 0 when it ends normally (nothing changed, or the printers deleted), 1 when it
// ends with a message.
int delete_printers();

}  // namespace drivers_utility
