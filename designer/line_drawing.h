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

// The character after an arm of the given style is added to a cell holding character c towards d.
// A cell that holds no box character starts without arms. The code page draws the two vertical
// arms in one style and the two horizontal arms in one style, so the new arm's style is taken by
// the other arm of its axis as well (a single line drawn through a double one gives the mixed
// cross). A single arm alone shows as the whole line of its axis.
uint8_t line_join(uint8_t c, Direction d, LineStyle style);

// True for the box characters 179-218.
bool is_box_character(uint8_t c);

}  // namespace designer
