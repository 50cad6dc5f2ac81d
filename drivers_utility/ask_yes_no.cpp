/*
 * Puts a prompt on the status window and reads keys until one settles the question. The second
 * function repeats the first until the result is a letter, so there Esc only brings the prompt up
 * again.
 */
#include "drivers_utility/ask_yes_no.h"

#include "platform/dos_case.h"
#include "platform/keyboard.h"
#include "windows/keys.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

int ask_yes_no(const char* prompt) {
    using namespace windows;
    int w = status_window();
    int level = 0;
    // The window's level is saved here and put back once the question is settled.
    win_get_level(w, level);
    status_clear();
    win_puts_at(w, 0, 0, prompt);
    win_puts(w, " ");
    int rows = 0, columns = 0, answer_row = 0, answer_column = 0, options = 0;
    // The position behind the prompt and its blank is kept, so a second letter overwrites the
    // first instead of following it.
    win_get_state(w, rows, columns, answer_row, answer_column, options);
    win_cursor_type(w, win_cursor_block);
    win_release(w);
    win_refresh(w);
    sound(1300, 12000);

    int answer = 0;
    while (answer == 0) {
        int scan = 0;
        int c = read_key(scan);
        if (c == key::esc) {
            answer = key::esc;
        } else if (c == key::enter) {
            continue;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            // Folded to upper case first: y ends the loop as Y, while q is shown as Q and the loop
            // goes on.
            char letter[2] = {platform::dos_upper(static_cast<char>(c)), 0};
            win_goto(w, answer_row, answer_column);
            win_puts(w, letter);
            if (letter[0] == 'Y' || letter[0] == 'N') answer = letter[0];
        } else if (c == 0 && scan == platform::scan::alt_h) {
            menu_help_call();
        } else {
            sound_wrong_key();
        }
    }
    input_buffer[0] = static_cast<char>(answer);
    input_buffer[1] = 0;
    win_set_level(w, level);
    return answer;
}

int ask_yes_no_until_answered(const char* prompt) {
    for (;;) {
        int answer = ask_yes_no(prompt);
        if (answer == 'Y' || answer == 'N') return answer;
    }
}

}  // namespace drivers_utility
