// Message lines on the bottom row for prompts and messages.
#pragma once

#include <initializer_list>
#include <string>

namespace screen {

struct MessageLine;

// A message line (row 24, 80 columns, in the attribute; negative: the message colour) with the
// text, shown; null without memory.
MessageLine* message_show(const std::string& text, int attribute = -1);
// Hides and frees a line of message_show (nothing for null).
void message_remove(MessageLine* line);
// Shows the text on a message line, waits for one key and takes the line away again; the key.
// Without memory for the line the key is still read.
int message_wait(const std::string& text);
// The text on a message line with a field of value two columns after it (edit_field, both
// colours the attribute; negative: the message colour), the line taken away when the field ends;
// the key that ended it. Without memory for the line the field is still edited.
int message_field(const std::string& text, std::string& value, const std::string& mask,
                  std::initializer_list<int> exit_keys, int help_topic, int attribute = -1);

// A line of message_show, taken away when its owner goes, or at remove().
class ShownMessage {
public:
    explicit ShownMessage(const std::string& text, int attribute = -1) : line_(message_show(text, attribute)) {}
    ~ShownMessage() { remove(); }
    ShownMessage(const ShownMessage&) = delete;
    ShownMessage& operator=(const ShownMessage&) = delete;
    // False when there was no memory for it.
    bool shown() const { return line_ != nullptr; }
    void remove() {
        message_remove(line_);
        line_ = nullptr;
    }

private:
    MessageLine* line_;
};

}  // namespace screen
