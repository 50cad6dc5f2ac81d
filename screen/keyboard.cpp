// wait_key: keys of the platform keyboard as the screen library's key codes.
#include "platform/keyboard.h"
#include "screen/keyboard.h"

namespace screen {

int wait_key() {
    platform::Key key = platform::key_read();
    if (key.ascii != 0) return key.ascii;
    return 256 + key.scan;
}

}  // namespace screen
