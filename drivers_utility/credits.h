// The credits window, opened from the features screen with S and then C.
#pragma once

namespace drivers_utility {

constexpr int credits_count = 5;
// The five entries (at most 15 characters each): the parts of the utility.
extern const char* const credits_names[credits_count];

// Shows the credits in menu 1's window until a key (any key, extended ones too) is pressed.
void show_credits();

}  // namespace drivers_utility
