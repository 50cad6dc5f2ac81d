/*
 * Applies keys to a form held in memory as a list of lines. editor_key is the entry: it hands the
 * key to the block commands when a block is active, else to typing, line editing or cursor
 * movement, and then scrolls the view to the cursor. The helpers answer done, refused (the key
 * applies but cannot be carried out) or not_mine. They keep at least one line in the list, no more
 * than max_lines lines, and the cursor on an existing line. The column, though, may lie past the
 * end of the text; lines are padded with blanks when something is put there.
 */
#include "designer/editor.h"

#include <algorithm>

#include "screen/keys.h"

using namespace screen;

namespace designer {

namespace {

// The cursor stops on the last cell a line can have, so on a full line it stands on the last
// character and not behind it.
constexpr int last_column = max_line_length - 1;

int line_count(const Editor& e) { return static_cast<int>(e.lines.size()); }
int line_length(const Editor& e, int row) { return static_cast<int>(e.lines[static_cast<std::size_t>(row)].size()); }
std::string& cursor_line(Editor& e) { return e.lines[static_cast<std::size_t>(e.row)]; }

// The line padded with blanks to hold a character at the column.
void pad_to(std::string& line, int column) {
    // Column 5 on a line of 2 characters makes it 6 long; a line that already reaches the column
    // is left alone.
    if (static_cast<int>(line.size()) <= column) line.resize(static_cast<std::size_t>(column) + 1, ' ');
}

KeyResult changed(Editor& e) {
    e.modified = true;
    return KeyResult::done;
}

KeyResult type_character(Editor& e, char c) {
    std::string& line = cursor_line(e);
    // Inserting matters only inside the text. At or past the end both modes pad the line and set
    // the character.
    if (e.insert && e.column < static_cast<int>(line.size())) {
        // A full line makes room only by losing a blank at its end.
        if (static_cast<int>(line.size()) == max_line_length) {
            if (line.back() != ' ') return KeyResult::refused;
            line.pop_back();
        }
        line.insert(static_cast<std::size_t>(e.column), 1, c);
    } else {
        pad_to(line, e.column);
        line[static_cast<std::size_t>(e.column)] = c;
    }
    // At the last column the cursor stays put, so in overwrite mode further characters replace one
    // another there.
    e.column = std::min(e.column + 1, last_column);
    return changed(e);
}

KeyResult split_line(Editor& e) {
    if (line_count(e) == max_lines) return KeyResult::refused;
    std::string& line = cursor_line(e);
    // The tail is taken out before the new line goes in, because inserting into the list may move
    // the lines and leave the reference line dangling. With the cursor past the end the tail is
    // empty and a blank line follows.
    std::string rest;
    if (e.column < static_cast<int>(line.size())) {
        rest = line.substr(static_cast<std::size_t>(e.column));
        line.erase(static_cast<std::size_t>(e.column));
    }
    e.lines.insert(e.lines.begin() + e.row + 1, std::move(rest));
    ++e.row;
    e.column = 0;
    return changed(e);
}

// Joins the next line onto the cursor line, the cursor line padded to the column first.
KeyResult join_next(Editor& e, int column) {
    if (e.row + 1 >= line_count(e)) return KeyResult::refused;
    const std::string& next = e.lines[static_cast<std::size_t>(e.row) + 1];
    std::string& line = cursor_line(e);
    // The joined text starts at the cursor when that lies past the end: "abc" with column 5
    // becomes 5 characters before the next line is added. Delete relies on this; backspace passes
    // the line's own length, so nothing is padded.
    const std::size_t kept = std::max(line.size(), static_cast<std::size_t>(column));
    // Checked before anything is changed, so a refused join leaves both lines as they were.
    if (kept + next.size() > static_cast<std::size_t>(max_line_length)) return KeyResult::refused;
    line.resize(kept, ' ');
    line += next;
    // Erased after the append, since next refers to this very line.
    e.lines.erase(e.lines.begin() + e.row + 1);
    return changed(e);
}

KeyResult delete_character(Editor& e) {
    std::string& line = cursor_line(e);
    if (e.column < static_cast<int>(line.size())) {
        line.erase(static_cast<std::size_t>(e.column), 1);
        return changed(e);
    }
    // At or past the end of the text, Delete pulls up the next line; on the last line it is
    // refused.
    return join_next(e, e.column);
}

KeyResult backspace(Editor& e) {
    if (e.column == 0) {
        if (e.row == 0) return KeyResult::refused;
        // join_next works on the cursor line, so the cursor goes up first and comes back down if
        // the join is refused.
        --e.row;
        const int end = line_length(e, e.row);
        const KeyResult r = join_next(e, end);
        if (r == KeyResult::refused) {
            ++e.row;
            return r;
        }
        // An empty line joined to a full one would leave the cursor one past the last column.
        e.column = std::min(end, last_column);
        return r;
    }
    --e.column;
    std::string& line = cursor_line(e);
    // Past the end of the text there is nothing to remove; the cursor just moves and the form does
    // not count as changed.
    if (e.column >= static_cast<int>(line.size())) return KeyResult::done;
    if (e.insert)
        line.erase(static_cast<std::size_t>(e.column), 1);
    else
        line[static_cast<std::size_t>(e.column)] = ' ';
    return changed(e);
}

KeyResult insert_line(Editor& e) {
    if (line_count(e) == max_lines) return KeyResult::refused;
    // The new line takes the cursor's row and the old one moves down, so the cursor ends up on the
    // blank line.
    e.lines.insert(e.lines.begin() + e.row, std::string());
    return changed(e);
}

KeyResult delete_line(Editor& e) {
    // The last remaining line is emptied, not removed, so that the cursor still has a line to
    // stand on.
    if (line_count(e) == 1) {
        if (e.lines[0].empty()) return KeyResult::done;
        e.lines[0].clear();
    } else {
        e.lines.erase(e.lines.begin() + e.row);
        e.row = std::min(e.row, line_count(e) - 1);
    }
    return changed(e);
}

// The character the line holds at the column (a blank past its end).
uint8_t character_at(const Editor& e, int row, int column) {
    const std::string& line = e.lines[static_cast<std::size_t>(row)];
    return column < static_cast<int>(line.size()) ? static_cast<uint8_t>(line[static_cast<std::size_t>(column)]) : ' ';
}

void join_at(Editor& e, int row, int column, Direction d) {
    const uint8_t c = character_at(e, row, column);
    // Row and column in one key; no two cells share one because the column is below
    // max_line_length.
    const long cell = static_cast<long>(row) * max_line_length + column;
    const auto known = e.drawn.find(cell);
    // The remembered arms count only while the cell still holds the character they produced. If it
    // holds something else, the arms are read from that character.
    const Arms arms = arms_join(known != e.drawn.end() && box_character(known->second) == c ? known->second
                                                                                           : box_arms_of(c),
                                d, e.style);
    e.drawn[cell] = arms;
    std::string& line = e.lines[static_cast<std::size_t>(row)];
    pad_to(line, column);
    line[static_cast<std::size_t>(column)] = static_cast<char>(box_character(arms));
}

// Keys after which the cells drawn keep their arms: the moves and the drawing switches.
bool keeps_drawn_arms(int key) {
    switch (key) {
        case key_up:
        case key_down:
        case key_left:
        case key_right:
        case key_home:
        case key_end:
        case key_page_up:
        case key_page_down:
        case key_ctrl_home:
        case key_ctrl_end:
        case key_f3:
        case key_f4:
        case key_insert:
            return true;
        default:
            return false;
    }
}

// One step of the cursor; with drawing on, the line goes from the cell left to the cell reached.
KeyResult step(Editor& e, Direction d) {
    int row = e.row, column = e.column;
    switch (d) {
        case dir_up: --row; break;
        case dir_down: ++row; break;
        case dir_left: --column; break;
        case dir_right: ++column; break;
    }
    // Checked before any drawing, so a step off the form leaves no half line behind.
    if (row < 0 || column < 0 || column > last_column) return KeyResult::refused;
    if (row >= line_count(e)) {
        // Drawing down from the last line adds a line; moving does not.
        if (!e.drawing || line_count(e) == max_lines) return KeyResult::refused;
        e.lines.emplace_back();
    }
    if (e.drawing) {
        // Drawing to the right gives the cell left a right arm and the cell reached a left arm, so
        // the two meet. Lines already crossing either cell keep their arms and are joined.
        join_at(e, e.row, e.column, d);
        join_at(e, row, column, direction_opposite(d));
        e.modified = true;
    }
    e.row = row;
    e.column = column;
    return KeyResult::done;
}

KeyResult move_to(Editor& e, int row, int column) {
    // Paging goes through here: from row 10 a page up of 23 rows gives -13, which becomes row 0.
    e.row = std::clamp(row, 0, line_count(e) - 1);
    e.column = std::clamp(column, 0, last_column);
    return KeyResult::done;
}

int end_of(const Editor& e, int row) { return std::min(line_length(e, row), last_column); }

KeyResult movement(Editor& e, int key) {
    switch (key) {
        // Up, down, left and right go through step and can draw; the keys below jump and leave no
        // line.
        case key_up: return step(e, dir_up);
        case key_down: return step(e, dir_down);
        case key_left: return step(e, dir_left);
        case key_right: return step(e, dir_right);
        case key_home: return move_to(e, e.row, 0);
        case key_end: return move_to(e, e.row, end_of(e, e.row));
        case key_page_up: return move_to(e, e.row - e.view_rows, e.column);
        case key_page_down: return move_to(e, e.row + e.view_rows, e.column);
        case key_ctrl_home: return move_to(e, 0, 0);
        case key_ctrl_end: return move_to(e, line_count(e) - 1, end_of(e, line_count(e) - 1));
        default: return KeyResult::not_mine;
    }
}

// The keys of a block being marked or marked: the cursor keys move, the block's own keys act on it;
// everything else waits until the block is let go.
KeyResult block_key(Editor& e, int key) {
    if (key == key_esc) {
        e.block = BlockState::none;
        return KeyResult::done;
    }
    if (e.block == BlockState::marking) {
        if (key == key_f8) {
            // The block is fixed from the anchor and the cursor. Writing into the fields
            // themselves is fine, because while marking the function reads only block_anchor and
            // row.
            editor_block_lines(e, e.block_first, e.block_last);
            e.block = BlockState::marked;
            return KeyResult::done;
        }
        const bool drawing = e.drawing;
        // With drawing off, step neither draws nor adds a line below the last one. The user's
        // setting is put back afterwards.
        e.drawing = false;  // the cursor only marks lines now
        const KeyResult r = movement(e, key);
        e.drawing = drawing;
        // An unknown key becomes refused, so it does not slip through to typing while a block is
        // active.
        return r == KeyResult::not_mine ? KeyResult::refused : r;
    }
    const int first = e.block_first, last = e.block_last, n = last - first + 1;
    const auto begin = e.lines.begin();
    switch (key) {
        case 'c':
        case 'C': {
            if (line_count(e) + n > max_lines) return KeyResult::refused;
            // A separate copy, because a vector cannot insert a range of its own elements. It goes
            // in above the cursor line, which may lie inside the block.
            const FormLines copy(begin + first, begin + last + 1);
            e.lines.insert(e.lines.begin() + e.row, copy.begin(), copy.end());
            break;
        }
        case 'm':
        case 'M': {
            // Into its own lines it cannot go; to its first line or just below its last it stays.
            if (e.row > first && e.row <= last) return KeyResult::refused;
            if (e.row == first || e.row == last + 1) {
                e.block = BlockState::none;
                return KeyResult::done;
            }
            FormLines moved(begin + first, begin + last + 1);
            e.lines.erase(begin + first, begin + last + 1);
            const int at = e.row > last ? e.row - n : e.row;
            e.lines.insert(e.lines.begin() + at, moved.begin(), moved.end());
            e.row = at;
            break;
        }
        case 'd':
        case 'D':
            e.lines.erase(begin + first, begin + last + 1);
            // Deleting the whole form leaves one empty line, which the row clamp below needs.
            if (e.lines.empty()) e.lines.emplace_back();
            e.row = std::min(first, line_count(e) - 1);
            break;
        case key_f8:
            // F8 on a marked block starts a new one at the cursor.
            e.block = BlockState::marking;
            e.block_anchor = e.row;
            return KeyResult::done;
        default: {
            const KeyResult r = movement(e, key);
            return r == KeyResult::not_mine ? KeyResult::refused : r;
        }
    }
    // Reached after a copy, move or delete: the block is let go, so its row numbers are not used
    // on the changed lines.
    e.block = BlockState::none;
    e.column = std::min(e.column, last_column);
    return changed(e);
}

}  // namespace

Editor editor_on(FormLines lines) {
    Editor e;
    // An empty list is not taken over; the editor then keeps the lines a new Editor starts with.
    if (!lines.empty()) e.lines = std::move(lines);
    return e;
}

bool editor_block_lines(const Editor& e, int& first, int& last) {
    if (e.block == BlockState::none) return false;
    if (e.block == BlockState::marked) {
        first = e.block_first;
        last = e.block_last;
    } else {
        // Marking works in both directions: anchor 7 with the cursor on row 3 gives 3 to 7.
        first = std::min(e.block_anchor, e.row);
        last = std::max(e.block_anchor, e.row);
    }
    return true;
}

// Scrolls no further than needed. With 23 rows, top 0 and the cursor on row 30, top becomes 8 and
// the cursor line is the last one shown.
void editor_follow(Editor& e) {
    if (e.row < e.top) e.top = e.row;
    if (e.row >= e.top + e.view_rows) e.top = e.row - e.view_rows + 1;
    if (e.column < e.left) e.left = e.column;
    if (e.column >= e.left + e.view_columns) e.left = e.column - e.view_columns + 1;
}

KeyResult editor_key(Editor& e, int key) {
    // Done before the key is handled, so an edit cannot leave remembered arms on cells whose text
    // has moved.
    if (!keeps_drawn_arms(key)) e.drawn.clear();
    KeyResult r = KeyResult::not_mine;
    // The block comes first, so that C, M and D act on it and are not typed into the form.
    if (e.block != BlockState::none) {
        r = block_key(e, key);
    } else if (key >= 32 && key <= 255) {
        r = type_character(e, static_cast<char>(key));
    } else {
        switch (key) {
            case key_enter: r = split_line(e); break;
            case key_backspace: r = backspace(e); break;
            case key_delete: r = delete_character(e); break;
            case key_insert:
                e.insert = !e.insert;
                r = KeyResult::done;
                break;
            case key_f3:
                e.drawing = !e.drawing;
                r = KeyResult::done;
                break;
            case key_f4:
                e.style = e.style == LineStyle::single ? LineStyle::double_line : LineStyle::single;
                r = KeyResult::done;
                break;
            case key_f8:
                e.block = BlockState::marking;
                // The marking starts at the cursor line; the other end follows the cursor until F8
                // fixes it.
                e.block_anchor = e.row;
                r = KeyResult::done;
                break;
            case key_f9: r = insert_line(e); break;
            case key_f10: r = delete_line(e); break;
            default: r = movement(e, key); break;
        }
    }
    // Runs after refused keys too, so the view holds the cursor whatever the key did.
    editor_follow(e);
    return r;
}

}  // namespace designer
