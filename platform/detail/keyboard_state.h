// The keyboard's type-ahead buffer and test settings. Internal to the console side.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/keyboard.h"

namespace platform::detail {

struct KeyboardState {
    std::deque<Key> buffer;
    uint8_t shift_state = 0;          // reported while no terminal is attached
    std::function<void()> on_read;    // test hook run at each key_read
    std::function<void()> when_empty; // test hook run by a key_read without keys or terminal
};

KeyboardState& keyboard();

}  // namespace platform::detail
