/*
 * Puts one-line prompts on the bottom row by running the msgline steps in order: create, set and
 * show, then hide and free. The two blocking calls hold a ShownMessage, so the covered row comes
 * back once the key has been read.
 */
#include "screen/message.h"

#include "screen/field.h"
#include "screen/msgline.h"
#include "screen/screen.h"

namespace screen {

MessageLine* message_show(const std::string& text, int attribute) {
    MessageLine* line = msgline_create(24, 80, attribute < 0 ? message_colour() : attribute);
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
    const ShownMessage line(text);
    return wait_key();
}

int message_field(const std::string& text, std::string& value, const std::string& mask,
                  std::initializer_list<int> exit_keys, int help_topic, int attribute) {
    const ShownMessage line(text);
    const int a = attribute < 0 ? message_colour() : attribute;
    // A 10-character text fills columns 0 to 9, so the field starts at column 12.
    return edit_field(24, static_cast<int>(text.size()) + 2, value, mask, exit_keys, a, a, help_topic);
}

}  // namespace screen
