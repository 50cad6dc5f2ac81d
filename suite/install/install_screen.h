// The installation screen: the driver files listed by printer name, tagged with Enter and merged
// into the printer files after Esc and the install questions.
#pragma once

#include <string>

namespace install {

// A merge message as the bottom row shows it: from column 5, its line breaks left out, and the
// key prompt "...Strike any key" after it (at column 54, or one blank after a longer message).
std::string merge_message_text(const std::string& message);

// Runs the screen. 0 after a selection ran; 1 when it could not run (no windows, no drivers).
int install_printers();

}  // namespace install
