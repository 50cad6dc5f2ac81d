// The designer's editing screen: the status line on row 0 (form name, line, column, insert or
// overwrite, line drawing, changed), the form's lines on rows 1-23 and the help line on row 24.
#pragma once

#include <string>

#include "designer/editor.h"

namespace screen {
struct MessageLine;
}

namespace designer {

constexpr int edit_top = 1;   // screen row of the first line shown
constexpr int edit_rows = 23;

struct DesignerScreen {
    std::string name;              // the form's name, for the status line
    screen::MessageLine* help = nullptr;   // the help line, shown under every message
    BlockState help_for = BlockState::none;
};

// The help lines: the keys while editing, while a block is marked out and once it is marked.
extern const char* const help_line_editing;
extern const char* const help_line_marking;
extern const char* const help_line_marked;

// The status line's text (80 characters).
std::string status_line_text(const DesignerScreen& screen, const Editor& e);

// Draws the status line, the lines of the view and the cursor; the help line follows the block
// state.
void screen_draw(DesignerScreen& screen, const Editor& e);
// Takes the help line away and blanks the screen.
void screen_close(DesignerScreen& screen);

}  // namespace designer
