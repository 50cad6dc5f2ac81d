#include "screen/message.h"

#include "screen/msgline.h"
#include "screen/screen.h"

MessageLine* message_show(const std::string& text) {
    MessageLine* line = msgline_create(24, 80, message_colour());
    if (line == nullptr) return nullptr;
    msgline_set(line, text);
    msgline_show(line);
    return line;
}

void message_remove(MessageLine* line) {
    if (line == nullptr) return;
    msgline_hide(line);
    msgline_free(line);
}

int message_wait(const std::string& text) {
    MessageLine* line = message_show(text);
    const int key = wait_key();
    message_remove(line);
    return key;
}
