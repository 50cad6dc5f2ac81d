// The listing of a window's text on the printer or into print.fil, started with Alt+P on the
// editing screens.
#pragma once

#include <string>
#include <vector>

namespace drivers_utility {

constexpr const char* print_file_name = "print.fil";
constexpr int alt_p_scan = 25;

// The messages of a printer that did not take a listing, as it was kept in print.out or could not
// be kept there either ("Strike any key..." follows: a key tries again, Esc stops).
constexpr const char* printer_kept_message = " Printer not ready - kept in print.out  [Esc]:Exit   Retry:";
constexpr const char* printer_lost_message = " Printer and print.out not ready     [Esc]:Drop it   Retry:";

// The print queue's title of a listing of a printer's codes: "Print codes - <printer name>".
std::string listing_title(const std::string& printer_name);

// The listing as bytes before the output device's rules: 23 blanks, the heading, CR LF CR LF, then
// each row up to its last non-blank character and CR LF; a row of 79 characters or more is split
// after 78, its rest on a line of its own behind 7 blanks.
std::string listing_text(const std::string& heading, const std::vector<std::string>& rows);
// What each device receives: in print.fil every LF is a blank; the printer gets CR, LF and
// 20h..7Fh as they are and a blank for every other byte.
std::string listing_for_file(const std::string& text);
std::string listing_for_printer(const std::string& text);

// Asks for the output (F1 printer, F2 print.fil, Esc nothing) and lists every row of the slot's
// window buffer, a dot on the status line for each; a key pressed meanwhile stops the listing
// after the current row and is left for the screen. A print.fil that cannot be written sends the
// listing to the printer. The printer's listing ends with a form feed and is one printout, titled
// for the printer whose section is loaded; a printer that does not take it shows the printer's
// message until a key hands it over or Esc leaves it.
void print_listing(int slot, const char* heading);
// The same for rows held outside a window (a list longer than the window that shows it).
void print_listing_rows(const std::vector<std::string>& rows, const char* heading);

// The Alt+P entry of the editing screens: for the key Alt+P, lists the slot's window and shows
// the screen's help line again; true when the key was Alt+P.
bool print_listing_key(int ascii, int scan, int slot, const char* heading, const char* help);

}  // namespace drivers_utility
