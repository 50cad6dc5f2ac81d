// Reading keys: wait_key and the key codes it gives (screen/keys.h).
#pragma once

#include "screen/keys.h"

namespace screen {

// Waits for a key: 1..255, or 256 + scan code (see screen/keys.h). Ctrl-Break gives 256.
int wait_key();

}  // namespace screen
