#include "suite/menu/suite_screens.h"

namespace menu {

int run_forms_manager() { return 0; }

int run_configuration() { return 0; }

}  // namespace menu
