// Line drawing in the PC character set (code page 437): the 40 box characters 179-218 as arms
// towards the four neighbours, each arm single or double, and the join of a new arm with what a
// cell already holds.
#pragma once

#include <cstdint>

namespace designer {

enum Direction : int { dir_up = 0, dir_down = 1, dir_left = 2, dir_right = 3 };

enum class LineStyle : uint8_t { single = 1, double_line = 2 };

// The direction back to where a step came from.
Direction direction_opposite(Direction d);

// The arms of a cell: two bits per direction (0 none, 1 single, 2 double), up in bits 0-1, down
// 2-3, left 4-5, right 6-7.
using Arms = unsigned;

// The arms a character draws (none for a character that is not a box character).
Arms box_arms_of(uint8_t c);
// The character of a set of arms: a single arm alone shows as the whole line of its axis; no arms
// give a blank.
uint8_t box_character(Arms a);
// The arms after an arm of the style is added towards d. The code page draws the two vertical
// arms in one style and the two horizontal arms in one style, so the new arm's style is taken by
// the other arm of its axis as well (a single line drawn through a double one gives the mixed
// cross).
Arms arms_join(Arms a, Direction d, LineStyle style);

// The character after an arm of the given style is added to a cell holding character c towards d.
// box_character(arms_join(box_arms_of(c), d, style)).
uint8_t line_join(uint8_t c, Direction d, LineStyle style);

// True for the box characters 179-218.
bool is_box_character(uint8_t c);

}  // namespace designer
