#include "windows/prompt.h"

#include <cstring>

#include "platform/dos_case.h"
#include "platform/keyboard.h"
#include "windows/keys.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace windows {

char input_buffer[input_buffer_size] = {};
const char name_chars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#_$%^&()-. /~{}0123456789abcdefghijklmnopqrstuvwxyz";
const char number_chars[] = "-0123456789";

namespace {


// Gives 0 when the window's level cannot be read.
int level_of(int w) {
    int level = 0;
    win_get_level(w, level);
    return level;
}

// Written raw, so a control character in the text is shown as a glyph and cannot move the cursor
// or start an escape sequence.
void put_raw_at(int w, int row, int column, const char* text) {
    win_goto(w, row, column);
    win_puts_raw(w, text);
}

}  // namespace

void input_buffer_clear() { std::memset(input_buffer, 0, sizeof input_buffer); }

void help_request(const char* /*topic*/, int /*item*/) {}

void help_line(const char* text) {
    int w = status_window();
    win_hold(w);
    win_use_role(w, 5);
    win_paint(w, 5);
    win_clear(w);
    win_puts_at(w, 0, 1, text);
    win_release(w);
    win_refresh(w);
}

bool lock_wait_status(platform::LockWait state, const std::string& shown) {
    static std::string kept;
    int w = status_window();
    switch (state) {
    case platform::LockWait::begin: {
        int rows = 0, columns = 0, cursor_row = 0, cursor_column = 0, options = 0;
        win_get_state(w, rows, columns, cursor_row, cursor_column, options);
        std::string row(static_cast<std::size_t>(columns > 0 ? columns : 0), ' ');
        if (!row.empty() && win_read_row(w, 0, row.data()) == win_done) kept = row.substr(1);
        else kept.clear();
        help_line(platform::lock_wait_text(shown).c_str());
        return true;
    }
    case platform::LockWait::poll:
        return !platform::key_take_waiting(27);
    case platform::LockWait::end:
        help_line(kept.c_str());
        return true;
    }
    return true;
}

void lock_wait_install() { platform::set_lock_wait_hook(lock_wait_status); }

// Returns with the window still held and at level 255. The caller has to have saved the level
// before, and the release comes later, from help_line or line_input.
void status_clear() {
    int w = status_window();
    win_hold(w);
    win_colour(w, 5, 7, 1);
    win_use_role(w, 5);
    win_paint(w, 5);
    win_clear(w);
    win_goto(w, 0, 0);
    win_set_level(w, 255);
}

// Waits for a key and returns true only for Esc.
bool message_box(const char* text, int mode) {
    int w = status_window();
    int level = level_of(w);
    win_colour(w, 1, 4, 15);
    win_hold(w);
    win_paint(w, 1);
    win_clear(w);
    win_goto(w, 0, 0);
    win_set_level(w, 255);
    if (mode > 0) {
        // A positive mode drops keys typed ahead, so they cannot dismiss the message unread. Both
        // calls are needed: one forgets a half-delivered key in the reader, the other clears the
        // keyboard.
        keys_reset();
        platform::key_discard();
    }
    win_use_role(w, 1);
    win_clear(w);
    win_puts_at(w, 0, 0, text);
    // Starts at column 60, over whatever a longer text put there.
    win_puts_at(w, 0, 60, "Strike any key...");
    win_release(w);
    win_refresh(w);
    sound(1330, 25000);
    int k = get_key();
    // An extended key arrives as 0 and then its scan code; the second read keeps that code from
    // reaching the next reader.
    if (k == 0 && get_key() == platform::scan::alt_h) help_request("E", 0);
    win_set_level(w, level);
    return k == key::esc;
}

// Returns 0 for Esc and 1 for any other key, with the answer in input_buffer as an upper-case
// string of one character.
int prompt_key(int w, const char* prompt, const char* help_topic) {
    bool status = w == status_window();
    // Must be read before status_clear, which sets the level to 255.
    int level = level_of(w);
    if (status) status_clear();
    win_cursor_type(w, win_cursor_underline);
    if (status)
        help_line(prompt);
    else
        win_puts(w, prompt);
    sound(1200, 10000);
    int k = get_key();
    if (k == key::esc) {
        input_buffer[0] = static_cast<char>(key::esc);
        input_buffer[1] = 0;
        win_set_level(w, level);
        return 0;
    }
    char answer = static_cast<char>(k);
    if (k == 0) {
        int scan = get_key();
        if (scan == platform::scan::alt_h && help_topic != nullptr) help_request("P", 0);
        // F1 to F9 answer as the digits "1" to "9", so F3 gives "3". Other extended keys leave an
        // empty answer but still return 1.
        answer = scan >= platform::scan::f1 && scan <= platform::scan::f9
                     ? static_cast<char>('1' + (scan - platform::scan::f1))
                     : 0;
    }
    answer = platform::dos_upper(answer);
    input_buffer[0] = answer;
    input_buffer[1] = 0;
    if (status) {
        // In the status window the answer is echoed in role 6, then role 5 is selected again for
        // later text.
        win_colour(w, 6, 7, 0);
        win_use_role(w, 6);
        win_puts(w, input_buffer);
        win_use_role(w, 5);
    }
    win_set_level(w, level);
    return 1;
}

int prompt_input(int w, const char* prompt, const char* help_topic, const char* allowed,
                 int max_length, const char* default_text) {
    bool status = w == status_window();
    int level = level_of(w);
    if (status) status_clear();
    win_puts(w, prompt);
    if (status) win_use_role(w, 6);
    line_input(w, default_text, help_topic, false, allowed, max_length);
    if (status) win_use_role(w, 5);
    win_set_level(w, level);
    // The result of line_input cannot tell a cancel from a text of one character, as both return
    // 1; the first character in the buffer can.
    return static_cast<unsigned char>(input_buffer[0]) == key::esc ? 0 : 1;
}

// Edits a field that starts at r0, c0, as win_get_state reports them, and ends on Enter or Esc.
// Enter returns the length of the text; Esc returns 1 with an Esc string in input_buffer.
int line_input(int w, const char* default_text, const char* help_topic, bool cursor_after_default,
               const char* allowed, int max_length) {
    constexpr int field_size = input_buffer_size;  // 80 characters and the terminator
    // Leaves room for the terminator; a limit of 0 or less accepts no characters at all.
    if (max_length > field_size - 1) max_length = field_size - 1;
    if (max_length < 0) max_length = 0;
    int rows = 0, columns = 0, r0 = 0, c0 = 0, options = 0;
    win_get_state(w, rows, columns, r0, c0, options);

    char field[field_size] = {};
    // field starts as zeros and its last byte is not copied into, so a default text that is too
    // long is cut but still terminated.
    if (default_text != nullptr) std::strncpy(field, default_text, field_size - 1);
    bool insert = false;
    // Set by the first edit. Esc at the start of an empty field or of an untouched default text
    // cancels; anywhere else it empties the field first.
    bool typed = false;
    int p = cursor_after_default ? static_cast<int>(std::strlen(field)) : 0;
    // Recognised by its contents, not its address, so an equal string counts too. It permits ":"
    // as the second character, as in "C:".
    const bool names = allowed != nullptr && std::strcmp(allowed, name_chars) == 0;

    win_cursor_type(w, win_cursor_underline);
    if (field[0] != 0) put_raw_at(w, r0, c0, field);
    win_goto(w, r0, c0 + p);
    // Ends the hold status_clear began, so prompt and default text appear together.
    win_release(w);
    win_refresh(w);
    sound(1400, 15000);

    auto length = [&] { return static_cast<int>(std::strlen(field)); };
    // Rewrites the field from position from to its end, blanking the place freed behind it.
    auto rewrite = [&](int from, bool freed_place) {
        win_goto(w, r0, c0 + from);
        win_puts_raw(w, field + from);
        if (freed_place) win_puts_raw(w, " ");
    };

    for (;;) {
        int k = get_key();
        if (k != 0 && p > field_size - 1) {
            sound_edge();
        } else if (k == key::enter || k == key::line_feed) {
            win_cursor_type(w, win_cursor_hidden);
            // Moves on to a new line, except in the status window.
            if (w != status_window()) win_puts(w, "\r\n");
            // Copies the whole field, zeros included, so nothing of a longer earlier answer
            // remains.
            std::memcpy(input_buffer, field, sizeof field);
            return length();
        } else if (k == key::esc) {
            // With the default "ABC" untouched and the cursor at its start, Esc cancels at once.
            // After End it first empties the field, and a second Esc cancels.
            if (p == 0 && (!typed || field[0] == 0)) {
                input_buffer[0] = static_cast<char>(key::esc);
                input_buffer[1] = 0;
                return 1;
            }
            std::memset(field, 0, sizeof field);
            p = 0;
            typed = false;
            win_goto(w, r0, c0);
            win_clear_eol(w);
        } else if (k == key::backspace) {
            if (p > 0) {
                // Shifts everything behind the cursor, the zeros included, one place left: "ABCD"
                // with p at 2 becomes "ACD" with p at 1.
                std::memmove(field + p - 1, field + p, static_cast<size_t>(field_size - p));
                field[field_size - 1] = 0;
                --p;
                typed = true;
                rewrite(p, true);
            }
        } else if (k != 0) {
            int len = length();
            // k is not 0 here, so strchr cannot match the terminator. Without an allowed set each
            // character is refused.
            bool allowed_char = allowed != nullptr && std::strchr(allowed, k) != nullptr;
            if (names && k == ':' && p == 1) allowed_char = true;
            // Inserting makes the text longer, so the total length is checked as well as the
            // position.
            if (p >= max_length || !allowed_char || (insert && len >= max_length)) {
                sound_wrong_key();
            } else {
                // No new terminator is written: the bytes behind the text are zero at all times,
                // which the deletions preserve by shifting the whole rest of the field.
                if (insert) std::memmove(field + p + 1, field + p, static_cast<size_t>(len - p));
                field[p] = static_cast<char>(k);
                ++p;
                typed = true;
                rewrite(p - 1, false);
            }
        } else {
            int scan = get_key();
            switch (scan) {
            case platform::scan::home: p = 0; break;
            case platform::scan::end: p = length(); break;
            case platform::scan::left:
                if (p > 0) --p;
                break;
            case platform::scan::right:
                // Stopping at the terminator keeps p within the text.
                if (field[p] != 0) ++p;
                break;
            case platform::scan::insert:
                insert = !insert;
                win_cursor_type(w, insert ? win_cursor_block : win_cursor_underline);
                break;
            case platform::scan::del:
                if (field[p] != 0) {
                    std::memmove(field + p, field + p + 1, static_cast<size_t>(field_size - 1 - p));
                    field[field_size - 1] = 0;
                    typed = true;
                    rewrite(p, true);
                }
                break;
            case platform::scan::alt_h:
                if (help_topic != nullptr) help_request("P", 0);
                // Sets the cursor shape of the current mode again after the help request.
                win_cursor_type(w, insert ? win_cursor_block : win_cursor_underline);
                break;
            default: sound_wrong_key(); break;
            }
        }
        // Writing leaves the cursor behind the text, so each pass puts it back at the editing
        // position.
        win_goto(w, r0, c0 + p);
    }
}

}  // namespace windows
