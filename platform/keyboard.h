// The BIOS keyboard: keys as (character code, scan code) pairs.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct Key {
    uint8_t ascii = 0;  // 0 for keys without a character (function keys, arrows, Alt letters)
    uint8_t scan = 0;   // PC scan code
    bool operator==(const Key&) const = default;
};

// Waits for a key (BIOS function 00h). Flushes the screen first; costs no CPU while waiting.
Key key_read();
// True when a key is waiting (BIOS function 01h).
bool key_waiting();
// The waiting key without taking it.
std::optional<Key> key_peek();
// Takes the first waiting key with this character code and discards the keys typed before it;
// false, taking nothing, when no waiting key has it.
bool key_take_waiting(uint8_t ascii);
// Discards every waiting key.
void key_discard();

// Shift-state bits as the BIOS reports them (function 02h).
enum ShiftState : uint8_t {
    shift_right = 0x01,
    shift_left = 0x02,
    shift_ctrl = 0x04,
    shift_alt = 0x08,
    shift_scroll_lock = 0x10,
    shift_num_lock = 0x20,
    shift_caps_lock = 0x40,
    shift_insert = 0x80,
};
uint8_t key_shift_state();

// Well-known scan codes.
namespace scan {
constexpr uint8_t esc = 1, backspace = 14, tab = 15, enter = 28, space = 57;
constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68;
constexpr uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
                  page_down = 81, insert = 82, del = 83;
constexpr uint8_t ctrl_left = 115, ctrl_right = 116, ctrl_end = 117, ctrl_page_down = 118,
                  ctrl_home = 119, ctrl_page_up = 132;
constexpr uint8_t alt_h = 35;
}  // namespace scan

}  // namespace platform
