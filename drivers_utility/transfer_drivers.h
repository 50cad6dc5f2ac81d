// Main-menu item F8 "Transfer Drivers": quillpad.tbl and quillpad.cfg copied unchanged to another
// drive as one pair, and the drive checks the limited printer list shares.
#pragma once

#include <string>

namespace drivers_utility {

// The size of a file as a directory search finds it, or -1 when there is none.
long file_found_size(const std::string& name);

// True when the name is a drive ("X:", either case) that exists and is ready.
bool drive_valid(const std::string& name);

// The message for a drive letter that drive_ask refuses.
extern const char* const invalid_drive_text;

// Asks for a drive letter on the status line until it names a valid drive (the current drive
// only when allow_current), showing invalid_drive_text for any other answer. The upper-case
// letter, or 0 for Esc.
char drive_ask(const char* prompt, bool allow_current);

// Copies the table table_source ("C:QUILLPAD.TBL") and its controls file (the same name with the
// extension .CFG) unchanged to the same names on drive letter, after one space check for both, as
// one pair that replaces an earlier pair there only once both copies are whole
// (printer_files::printer_pair_write), both pairs locked meanwhile. 1 when copied; 0 when a source
// is missing or cannot be read, space is short, the write failed or the wait for another user's
// lock was given up (its message shown; nothing changed on that drive).
int copy_pair_to_drive(char letter, const std::string& table_source);

// Runs the screen: 1 when the copy was attempted, 0 when the user left with Esc.
int transfer_drivers();

}  // namespace drivers_utility
