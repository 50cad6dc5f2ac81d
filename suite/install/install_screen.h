// The installation screen: the driver files listed by printer name, tagged with Enter and merged
// into the printer files after Esc and the install questions.
#pragma once

namespace install {

// Runs the screen. 0 after a selection ran; 1 when it could not run (no windows, no drivers).
int install_printers();

}  // namespace install
