#include "suite/menu/suite_screens.h"

namespace menu {

// The forms manager and the setup screens are not part of this build yet: their menu items come
// straight back, and the main menu is drawn afresh.

int run_forms_manager() { return 0; }

int run_configuration() { return 0; }

}  // namespace menu
