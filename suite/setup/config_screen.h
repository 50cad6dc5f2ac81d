// The configuration screen: monitor, printer drivers, sounds, port initialisation, preview and
// PostScript support, saved to QP3.SYS with F7.
#pragma once

#include <string>

namespace setup {

// The driver count shown: quillpad.tbl's length over 129 as a decimal number, one blank appended
// to a single digit; " 0" when the table does not exist.
std::string driver_count_text();

// Kilobytes of memory the options need: 256, 326 with the preview, 16 more with PostScript.
int memory_required(int preview, int postscript);

// Runs the configuration screen (screen_init first). Returns 0.
int configuration();

}  // namespace setup
