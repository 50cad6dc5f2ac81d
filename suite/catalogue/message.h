// A message on the bottom row that waits for a key.
#pragma once

#include <string>

// Shows the text on a message line (row 24, 80 columns, message colour), waits for one key and
// takes the line away again; the key. Without memory for the line the key is still read.
int message_wait(const std::string& text);
