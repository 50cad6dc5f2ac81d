// Printing the forms list through the printer stream, with the PostScript add-on loaded around it
// when the settings ask for PostScript.
#pragma once

#include <string>

#include "launcher/outside_programs.h"
#include "suite/catalogue/form_list.h"

namespace manager {

// The printed text of a list row: the box-drawing characters, the tag mark and the half of the
// page sizes replaced by plain ones ('|', '-', '+' and a blank).
std::string printable_row(std::string text);

// Every row of the list before "Bottom of List", a form feed after every 56 lines and one at the
// end. When QP3.SYS is read and holds a PostScript argument text, qpps.com is loaded with it first
// (behind the program-disk prompt) and unloaded afterwards.
void print_list(const catalogue::FormList& list, const launcher::ProgramRunner& runner = {});

}  // namespace manager
