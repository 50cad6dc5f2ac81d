// Message lines on the bottom row for prompts and messages.
#pragma once

#include <string>

struct MessageLine;

// A message line (row 24, 80 columns, message colour) with the text, shown; null without memory.
MessageLine* message_show(const std::string& text);
// Hides and frees a line of message_show (nothing for null).
void message_remove(MessageLine* line);
// Shows the text on a message line, waits for one key and takes the line away again; the key.
// Without memory for the line the key is still read.
int message_wait(const std::string& text);
