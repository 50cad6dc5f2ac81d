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

// The print queue's title of the list of a forms directory: "Forms list C:\FORMS".
std::string forms_list_title(const std::string& directory);

// Every row of the list before "Bottom of List", a form feed after every 56 lines and one at the
// end, as one printout titled for the forms directory, handed over with "Printing..." on row 24
// (a printer that is not ready shows the drive-error handler's printer message). When QP3.SYS is
// read and holds a PostScript argument text, qpps.com is loaded with it first (behind the
// program-disk prompt) and unloaded afterwards.
void print_list(const catalogue::FormList& list, const std::string& directory,
                const launcher::ProgramRunner& runner = {});

}  // namespace manager
