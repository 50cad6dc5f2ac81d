// The forms manager's commands, one entry point each, reached through one table by menu page and
// item.
#pragma once

#include <string>

#include "suite/manager/forms_manager.h"

namespace manager {

// A command: forms_manager_load when a form was handed to the designer, else 0.
using ManagerCommand = int (*)(FormsManager&);

// The command of an item (0..8) of a menu page (0 or 1); null for item 9 (the page switch) and
// anything outside the table.
ManagerCommand manager_command(int page, int item);

// Load Form & Edit: the selected form's directory and name written to qptrn.$$$ (a name that is
// not a plain form name is refused). 0 written, 1 not written.
int load_form_handoff(const catalogue::ListSettings& settings, const catalogue::FormEntry& entry);

// The directory prompt of Change Directory: a new forms directory that exists replaces the
// current one (with a trailing backslash); 0 changed, 27 Esc, 1 no such directory (reported).
int directory_prompt(catalogue::ListSettings& settings);

}  // namespace manager
