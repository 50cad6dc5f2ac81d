// The utility's yes/no question on the bottom status line.
#pragma once

namespace drivers_utility {

// Shows the prompt and waits for Y, N or Esc: returns 'Y', 'N' or 27. Enter is ignored, other
// letters are echoed and asked again, Alt-H calls the menu help hook, every other key beeps. The
// answer is also left as the first character of the input buffer.
int ask_yes_no(const char* prompt);

// Asks again until the answer is Y or N (Esc asks again); 'Y' or 'N'.
int ask_yes_no_until_answered(const char* prompt);

}  // namespace drivers_utility
