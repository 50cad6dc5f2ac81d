#include "windows/keys.h"

#include "platform/keyboard.h"
#include "platform/sound.h"

namespace windows {

bool sounds_off = false;

namespace {

// The scan code DOS still owes after delivering 0 for an extended key.
int scan_due = -1;
// The keypad rule: the character held back, and how many zeros are still to come before it.
int pending_key = 0;
int pending_zeros = 0;

bool keypad_character(int c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

int get_key() {
    if (pending_key != 0) {
        if (pending_zeros > 0) {
            --pending_zeros;
            return 0;
        }
        int c = pending_key;
        pending_key = 0;
        return c;
    }
    if (scan_due >= 0) {
        int s = scan_due;
        scan_due = -1;
        return s;
    }
    platform::Key k = platform::key_read();
    if (k.ascii == 0) {
        scan_due = k.scan;
        return 0;
    }
    if (keypad_character(k.ascii) &&
        (platform::key_shift_state() &
         (platform::shift_left | platform::shift_right | platform::shift_num_lock)) != 0) {
        pending_key = k.ascii;
        pending_zeros = 1;
        return 0;
    }
    return k.ascii;
}

int read_key(int& scan) {
    int c = get_key();
    if (c != 0) {
        scan = 0;
        return c;
    }
    scan = get_key();
    return 0;
}

void keys_reset() {
    scan_due = -1;
    pending_key = 0;
    pending_zeros = 0;
}

void sound(unsigned divisor, unsigned count) {
    if (!sounds_off) platform::sound_tone(divisor, count);
}

void sound_click(unsigned divisor, unsigned count) {
    if (!sounds_off) platform::sound_click(divisor, count);
}

}  // namespace windows
