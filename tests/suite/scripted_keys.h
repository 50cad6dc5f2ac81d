// Keys of wait_key's codes (a character code, or 256 + a scan code) pushed onto the scripted
// keyboard of the platform test environment.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/keyboard.h"
#include "platform/testing.h"

inline void push_key_codes(std::initializer_list<int> codes) {
    for (int code : codes) {
        if (code >= 256)
            platform::testing::keys_push_scan(static_cast<uint8_t>(code - 256));
        else
            platform::testing::keys_push(platform::Key{static_cast<uint8_t>(code), 0});
    }
}
