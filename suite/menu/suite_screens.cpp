#include "suite/menu/suite_screens.h"

// This file holds these two functions and nothing else: the menu's tests link stand-ins in its
// place.
namespace menu {

int run_forms_manager() { return 0; }

int run_configuration() { return 0; }

}  // namespace menu
