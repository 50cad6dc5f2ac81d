#include "screen/drive_prompt.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/safe_file.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/msgline.h"
#include "screen/screen.h"

using namespace common;

namespace screen {

namespace {

// The text on a message line on row 24 and one key read: false for Esc, or when there is no
// memory for the line.
bool ask_again(const char* text) {
    MessageLine* line = msgline_create(24, 80, message_colour());
    if (line == nullptr) return false;
    msgline_set(line, text);
    msgline_show(line);
    const int key = wait_key();
    msgline_hide(line);
    msgline_free(line);
    return key != key_esc;
}

bool drive_not_ready(char drive) {
    char text[96];
    std::snprintf(text, sizeof text, "Drive %c not ready(Press any key to retry, 'ESC' to Exit...)", drive);
    return ask_again(text);
}

bool printer_not_ready(bool kept) { return ask_again(kept ? printer_kept_message : printer_lost_message); }

void target_not_made(const std::string& error_text) {
    // Written at the cursor, usually on the bottom row, where the line feed scrolls the whole
    // screen: the screen is put back once the key was read.
    std::array<uint8_t, 25 * 80 * 2> screen{};
    screen_save_rect(0, 0, 24, 79, screen.data());
    platform::console_write("Unable to open file: " + error_text + "\r\n");
    wait_key();
    screen_restore_rect(0, 0, 24, 79, screen.data());
}

}  // namespace

void drive_error_install() { drive_error_handler_install({drive_not_ready, target_not_made, printer_not_ready}); }

void lock_wait_install() { platform::set_lock_wait_hook(lock_wait_handler); }

bool lock_wait_handler(platform::LockWait wait, const std::string& shown) {
    static MessageLine* line = nullptr;
    switch (wait) {
    case platform::LockWait::begin:
        line = msgline_create(24, 80, message_colour());
        if (line != nullptr) {
            msgline_set(line, platform::lock_wait_text(shown));
            msgline_show(line);
        }
        return true;
    case platform::LockWait::poll:
        return !platform::key_take_waiting(key_esc);
    case platform::LockWait::end:
        if (line != nullptr) {
            msgline_hide(line);
            msgline_free(line);
        }
        line = nullptr;
        return true;
    }
    return true;
}

}  // namespace screen
