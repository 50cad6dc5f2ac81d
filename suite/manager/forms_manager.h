// The forms manager: the status panel, the forms list and the two-page command menu of one forms
// directory.
#pragma once

#include <string>

#include "screen/msgline.h"
#include "screen/popup.h"
#include "suite/catalogue/form_list.h"

namespace manager {

// Result when the user chose a form for the forms designer (named in qptrn.$$$ of the current
// directory).
constexpr int forms_manager_load = 1000;

// What the commands work on while the forms manager runs.
struct FormsManager {
    catalogue::ListSettings settings;
    catalogue::FormList list;   // list.window is the Form Listing window
    screen::MessageLine* legend = nullptr;  // the key legend on row 24
    screen::Window* categories = nullptr;   // the categories side window (22 x 22, no frame)
    int page = 0;                   // menu page 0 or 1
    int item = 0;                   // item the menu starts at
};

// Runs the forms manager until the user leaves it: forms_manager_load, or 0. Without memory for
// its window or its key legend the program ends with exit code 1.
int forms_manager();

// The forms directory the forms manager showed when it last ended in this program run (ending in
// a backslash), or "" when it has not run.
const std::string& forms_manager_last_directory();

// Loads the list again and redraws it with the status values: forms_load, list_build_rows,
// list_home, list_redraw, refresh_disk_figures.
void reload_list(FormsManager& m);

}  // namespace manager
