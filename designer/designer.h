// The forms designer: the form named on the command line, or a new form whose name it asks for,
// edited on the full screen, saved, printed and previewed.
#pragma once

#include <string>

#include "designer/options.h"

namespace designer {

// The designer's message at the new form's name prompt for a name that is not plain (followed by
// "... Press any key to continue"), and its question on Esc.
extern const char* const message_invalid_name;
extern const char* const question_save;

// Runs the designer in the current directory (the suite directory, with qp.kst and the printer
// files). Without a form on the command line it asks for a new form's name in the forms
// directory the command line names, else in the current directory. 0 when the user left; 1 when
// the form could not be opened or the last save failed (said on the screen first).
int designer_run(const Options& options);

}  // namespace designer
