/*
 * Paints the editing screen from the editor's state and holds no text of its own. screen_draw
 * repaints the status line and the 23 text rows on each call, while the help line is a message
 * line object that is kept in DesignerScreen and changed when the block state changes.
 * screen_close releases that object, so it has to follow the last screen_draw.
 */
#include "designer/designer_screen.h"

#include <algorithm>
#include <cstdio>

#include "screen/msgline.h"
#include "screen/screen.h"

using namespace screen;

namespace designer {

const char* const help_line_editing =
    "F1 Help F2 Save F3 Draw F4 Sgl/Dbl F5 Print F6 Preview F7 Page F8 Block ESC=Exit";
const char* const help_line_marking =
    " Mark the lines with the cursor keys, F8 ends the block              ESC=Cancel";
const char* const help_line_marked =
    " C=Copy  M=Move  D=Delete the block (at the cursor line)             ESC=Unmark";

namespace {

int text_attribute() { return screen_colour(2); }
int block_attribute() { return screen_colour(6); }
int status_attribute() { return screen_colour(7); }

const char* help_text_for(BlockState block) {
    switch (block) {
        case BlockState::marking: return help_line_marking;
        case BlockState::marked: return help_line_marked;
        case BlockState::none: break;
    }
    return help_line_editing;
}

void help_line_show(DesignerScreen& screen, BlockState block) {
    if (screen.help == nullptr) {
        // Created on the first draw. If that gives null the screen goes without a help line, and
        // the next draw tries again.
        screen.help = msgline_create(24, 80, -1);
        if (screen.help == nullptr) return;
    } else if (screen.help_for == block && screen.help->shown) {
        return;
    } else {
        msgline_hide(screen.help);
    }
    msgline_set(screen.help, help_text_for(block));
    msgline_show(screen.help);
    screen.help_for = block;
}

}  // namespace

std::string status_line_text(const DesignerScreen& screen, const Editor& e) {
    const char* drawing = !e.drawing ? "" : e.style == LineStyle::single ? "Draw: Single" : "Draw: Double";
    char text[128];
    // With a line number of up to 5 digits and a column of up to 3 the fields come to at most 72
    // characters, so the resize below pads and cuts nothing. Row and column count from 0 inside
    // the editor and from 1 here.
    std::snprintf(text, sizeof text, " Form: %-8.8s  Line: %-5d  Col: %-3d  %-9s  %-12s  %s", screen.name.c_str(),
                  e.row + 1, e.column + 1, e.insert ? "Insert" : "Overwrite", drawing, e.modified ? "Changed" : "");
    std::string line = text;
    line.resize(80, ' ');
    return line;
}

void screen_draw(DesignerScreen& screen, const Editor& e) {
    put_text(0, 0, status_line_text(screen, e), status_attribute());
    // Without a block these stay -1, and since n is not negative no row falls inside the range.
    int first = -1, last = -1;
    editor_block_lines(e, first, last);
    for (int r = 0; r < edit_rows; ++r) {
        const int n = e.top + r;
        std::string shown(80, ' ');
        if (n < static_cast<int>(e.lines.size())) {
            const std::string& line = e.lines[static_cast<std::size_t>(n)];
            // Shows the part of the line from column left on. With left 30, a line of 100
            // characters fills 70 cells and the other 10 keep their blanks; a line ending before
            // left shows as an empty row.
            if (static_cast<int>(line.size()) > e.left)
                shown.replace(0, std::min<std::size_t>(80, line.size() - static_cast<std::size_t>(e.left)),
                              line.substr(static_cast<std::size_t>(e.left), 80));
        }
        const bool in_block = n >= first && n <= last;
        put_text(edit_top + r, 0, shown, in_block ? block_attribute() : text_attribute());
    }
    help_line_show(screen, e.block);
    cursor_insert_mode(e.insert);
    // Placed last, after all the text is out. The position is on the screen because editor_follow
    // has moved top and left to keep the cursor in view.
    move_cursor(edit_top + e.row - e.top, e.column - e.left);
}

void screen_close(DesignerScreen& screen) {
    if (screen.help != nullptr) {
        if (screen.help->shown) msgline_hide(screen.help);
        msgline_free(screen.help);
        // Back to null, so a second close does nothing and a new draw would create the line again.
        screen.help = nullptr;
    }
    cursor_set_shape(cursor_saved_shape());
    clear_screen();
}

}  // namespace designer
