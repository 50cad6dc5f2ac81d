// The escape codes editor (main-menu item F4), and the loading and saving of a printer's whole
// section that it shares with the character redefinition screen.
#pragma once

#include "printer_files/controls_file.h"
#include "printer_files/printer_record.h"

namespace drivers_utility {

// A printer's section as loaded for editing.
struct LoadedSection {
    int printer = 0;  // 1-based
    printer_files::PrinterRecord record;
    printer_files::ControlsView view;
};

// Selects a printer from the pick list, loads its whole section and writes its codes into the
// escape code window (which stays as it is shown or hidden). False when the user backed out or
// a message was shown: the file could not be read, or a code is too long for the window's
// text (nothing is loaded then, so no save can cut it).
bool section_load(LoadedSection& section);

// Rebuilds the codes from the escape code window's text, with the saving message on the status
// line, and writes the section (moved to the end of quillpad.cfg). 0, or the negative result
// whose message was shown.
int section_save(LoadedSection& section);

// Main-menu item F4.
int escape_codes_screen();

}  // namespace drivers_utility
