// The editing of a form's lines, apart from the screen: the cursor, insert and overwrite, line
// drawing and blocks of lines, driven by wait_key codes. The screen (designer_screen.h) draws what
// this holds; tests drive it with key tables.
#pragma once

#include <string>
#include <unordered_map>

#include "designer/form_text.h"
#include "designer/line_drawing.h"

namespace designer {

enum class BlockState { none, marking, marked };

struct Editor {
    FormLines lines{std::string()};
    int row = 0;             // cursor: line and column of the form, from 0
    int column = 0;          //   (the column may lie past the end of its line)
    bool insert = false;     // false: typing writes over
    bool drawing = false;    // the cursor keys draw lines
    LineStyle style = LineStyle::single;
    BlockState block = BlockState::none;
    int block_anchor = 0;    // the line where F8 started the block; the cursor line is its other end
    int block_first = 0, block_last = 0;  // the marked lines, once the block is ended
    bool modified = false;
    // The arms of the cells drawn since the last change that was not a drawing step: a line's end
    // shows as a whole line (─), which alone cannot tell the next step it has one arm only.
    std::unordered_map<long, Arms> drawn;
    // The view: the first line and column shown, and how many of each the screen shows.
    int top = 0, left = 0;
    int view_rows = 23, view_columns = 80;
};

// The editor on a form's lines (one empty line for none).
Editor editor_on(FormLines lines);

// What a key did.
enum class KeyResult {
    done,      // acted on
    refused,   // not possible here (a line full, the form at its last line, a move into its own
               // block ...): nothing changed; the screen sounds the error tone
    not_mine,  // a key the editor does not handle (the screen's commands)
};

// Acts on one key: the cursor keys, Home, End, PgUp, PgDn, Ctrl+Home, Ctrl+End (moving, or with
// line drawing on drawing with the cursor keys), Ins, Del, Backspace, Enter, F9 (insert a line),
// F10 (delete the line), F3 (line drawing on and off), F4 (single and double lines), F8 (start and
// end a block of lines; then C copies it to the cursor line, M moves it there, D deletes it, Esc
// lets it go) and the characters 32-255. The view then follows the cursor.
KeyResult editor_key(Editor& e, int key);

// The lines of the block (first and last) while one is being marked or is marked.
bool editor_block_lines(const Editor& e, int& first, int& last);

// Keeps the cursor inside the view, moving the view as little as needed.
void editor_follow(Editor& e);

}  // namespace designer
