// Messages, help lines, one-key prompts and line input on the bottom status line (or in any window).
#pragma once

#include <string>

#include "platform/file_lock.h"

namespace windows {

constexpr int input_buffer_size = 81;
// The answer of the last prompt as a NUL-terminated string, or Esc (1Bh) in the first byte when
// the user cancelled.
extern char input_buffer[input_buffer_size];
void input_buffer_clear();

// The characters of printer and attribute names, and of numbers.
extern const char name_chars[];
extern const char number_chars[];

// Help topics of the utility; none has a text, so nothing is shown.
void help_request(const char* topic, int item);

// Shows text in the status window (from row 0, column 1, in role 5).
void help_line(const char* text);
// Blanks the status window in role 5 = (7, 1) and raises it; the window stays held for the next
// prompt.
void status_clear();
// Shows text as a message on the status line and waits for a key; true if the key was Esc. A mode
// above 0 first discards the keys already typed.
bool message_box(const char* text, int mode = 0);
// The lock wait hook of the utility (platform/file_lock.h): while another user holds a file to be
// changed, "NAME is in use by another user - waiting... (Esc stops)" stands on the status line
// (what it held comes back when the wait ends), and an Esc typed meanwhile gives the wait up.
bool lock_wait_status(platform::LockWait state, const std::string& shown);
// Installs lock_wait_status as the process's lock wait hook.
void lock_wait_install();
// Shows the prompt and reads one key into the input buffer (upper-cased; F1..F9 give "1".."9").
// 0 for Esc, else 1.
int prompt_key(int window, const char* prompt, const char* help_topic);
// Shows the prompt and edits an answer of at most max_length characters of allowed into the
// input buffer, starting from default_text. 0 for Esc, else 1.
int prompt_input(int window, const char* prompt, const char* help_topic, const char* allowed,
                 int max_length, const char* default_text);
// The editor behind prompt_input: the field starts at the window's cursor. Returns the length of
// the answer left in the input buffer (1 with Esc in its first byte when cancelled).
int line_input(int window, const char* default_text, const char* help_topic, bool cursor_after_default,
               const char* allowed, int max_length);

}  // namespace windows
