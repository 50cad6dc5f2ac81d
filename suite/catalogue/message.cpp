/*
 * Keeps one message line up around a single key read, with the line steps skipped when it could
 * not be created.
 */
#include "suite/catalogue/message.h"

#include "screen/msgline.h"
#include "screen/screen.h"

int message_wait(const std::string& text) {
    MessageLine* line = msgline_create(24, 80, message_colour());
    if (line != nullptr) {
        msgline_set(line, text);
        msgline_show(line);
    }
    const int key = wait_key();
    if (line != nullptr) {
        msgline_hide(line);
        msgline_free(line);
    }
    return key;
}
