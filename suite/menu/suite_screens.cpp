#include "suite/menu/suite_screens.h"

#include "suite/manager/forms_manager.h"
#include "suite/setup/config_screen.h"

using namespace manager;

// This file holds these functions and nothing else: the menu's tests link stand-ins in its
// place.
namespace menu {

int run_forms_manager() { return forms_manager(); }

std::string forms_directory_shown() { return forms_manager_last_directory(); }

int run_configuration() { return setup::configuration(); }

}  // namespace menu
