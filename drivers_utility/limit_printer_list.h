// Main-menu item F1 "Limit Printers List": tag the printers needed and write a reduced pair of
// printer files, holding only those, to a chosen drive.
#pragma once

namespace drivers_utility {

extern const char limit_printer_list_help[];

// Runs the screen. 0 on a normal end, 1 after a message or Esc at the drive question.
int limit_printer_list();

}  // namespace drivers_utility
