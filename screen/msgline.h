// Message lines: a one-row bar over a screen row that swaps with what it covers.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

struct MessageLine {
    int row = 24;
    int width = 80;            // columns covered from column 0
    int attribute = 0x70;
    bool shown = false;
    uint8_t* cells = nullptr;  // hidden: the line's text; shown: what it covers
};

// A new hidden line (negative arguments take row 24, width 80, message_colour); null when memory
// runs out.
MessageLine* msgline_create(int row, int width, int attribute);
// The text cut or padded with blanks to the width; only while hidden.
void msgline_set(MessageLine* line, const std::string& text);
// 0, or 1 when memory runs out.
int msgline_show(MessageLine* line);
int msgline_hide(MessageLine* line);
void msgline_free(MessageLine* line);

}  // namespace screen
