// The screens of qpmain that the main menu and the command line start: the forms manager and the
// configuration and setup screens. They are called from here only, so each is plugged in once.
#pragma once

#include <string>

namespace menu {

// Result of the forms manager when the user chose a form for the forms designer (the form is then
// named in qptrn.$$$).
constexpr int forms_manager_load_form = 1000;

// Runs the forms manager; forms_manager_load_form or any other result (the user just left it).
int run_forms_manager();
// The forms directory the forms manager last showed in this run, "" before it ran.
std::string forms_directory_shown();
// Runs the configuration and setup screens; the result is not used.
int run_configuration();

}  // namespace menu
