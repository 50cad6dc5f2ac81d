// Printing a form on the current printer of the printer files: the bytes made from the printer's
// escape codes and character redefinitions, and the printer found as drvdesk finds it.
#pragma once

#include <cstdint>
#include <string>

#include "designer/form_text.h"
#include "designer/page_settings.h"
#include "printer_files/controls_format.h"

namespace designer {

// Escape code numbers the print uses.
constexpr int code_initialize = 0, code_reset = 1, code_cr_lf = 8, code_10_cpi = 25, code_12_cpi = 26,
              code_17_cpi = 27, code_6_lpi = 32, code_8_lpi = 33, code_ff_override = 39, code_15_cpi = 56;

// The character the printer prints for screen character c in regular print: the printer's own
// redefinition of c when it has one, else the redefinition of the range holding c (0-31, 128-178,
// 179-218, 219-255) when that range is redefined, else c itself. A replacement of 0 counts as
// none.
uint8_t printed_character(uint8_t c, const printer_files::ControlsSection& printer);

// The bytes of a form printed on a printer: Initialize, the code of the page's CPI (10, 12, 15 or
// 17 CPI On; none for another CPI) and of its LPI (6 or 8 Lines/In On), each line's characters
// through printed_character followed by the <CR> <LF> code (CR LF when the printer has none), then
// the FF Override code in place of the closing form feed when the printer has one (else a form
// feed, 12), and Reset. A code the printer does not have is left out.
std::string print_bytes(const FormLines& lines, const PageSettings& page,
                        const printer_files::ControlsSection& printer);

// The current printer: the printer drvdesk starts on (quillpad.sys, the first printer when that is
// missing or names none), read with its codes and redefinitions. 0, or a printer_files result.
struct CurrentPrinter {
    int number = 0;  // 1-based
    std::string name;
    printer_files::ControlsSection section;
};
int current_printer_read(CurrentPrinter& out);

// Prints the bytes on the platform's printer stream as one job. True when every byte was taken.
bool print_to_printer(const std::string& bytes, const std::string& title);

}  // namespace designer
