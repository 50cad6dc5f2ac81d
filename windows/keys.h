// The utility's keyboard reader and speaker tones.
#pragma once

namespace windows {

// Next key as DOS console input gives it: the ASCII code, or 0 for an extended key whose scan code
// is returned by the next call. A keypad digit or "." typed with Shift or NumLock active comes as
// 0, 0 and then the character (the pending-key rule).
int get_key();
// One key: the ASCII code with scan 0, or 0 with the scan code of an extended key.
int read_key(int& scan);
// Forgets a half-delivered key (the pending key and the scan code still due).
void keys_reset();

// While set, sound() is silent.
extern bool sounds_off;
// A speaker tone: the timer divisor and the duration count.
void sound(unsigned divisor, unsigned count);

// A key click (never the terminal bell), silent too while sounds_off is set.
void sound_click(unsigned divisor, unsigned count);

// The tones in common use.
inline void sound_key_click() { sound_click(275, 230); }
inline void sound_wrong_key() { sound(7000, 5000); }
inline void sound_edge() { sound(17000, 15000); }

// Key codes the utility tells keys by.
namespace key {
constexpr int backspace = 8, tab = 9, line_feed = 10, enter = 13, esc = 27, space = 32;
}

}  // namespace windows
