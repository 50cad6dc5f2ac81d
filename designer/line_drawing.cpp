/*
 * Turns box characters into sets of arms and back, so that lines can be joined by arithmetic on
 * arms. One table in code order serves both ways: indexed by character to get the arms, searched
 * by arms to get the character. A join decodes the cell, adds the arm and encodes the result.
 */
#include "designer/line_drawing.h"

#include <array>

namespace designer {

namespace {

// Each direction's number picks its two-bit field, so right (3) with style 2 is 2 << 6 = 128.
constexpr Arms arm(Direction d, unsigned style) { return style << (2 * static_cast<unsigned>(d)); }
constexpr unsigned arm_style(Arms a, Direction d) { return (a >> (2 * static_cast<unsigned>(d))) & 3u; }

constexpr Arms arms_of(unsigned up, unsigned down, unsigned left, unsigned right) {
    return arm(dir_up, up) | arm(dir_down, down) | arm(dir_left, left) | arm(dir_right, right);
}

// The box characters 179 to 218, in code order: arms up, down, left, right.
constexpr std::array<Arms, 40> box_arms = {
    arms_of(1, 1, 0, 0),  // 179 vertical
    arms_of(1, 1, 1, 0),  // 180
    arms_of(1, 1, 2, 0),  // 181
    arms_of(2, 2, 1, 0),  // 182
    arms_of(0, 2, 1, 0),  // 183
    arms_of(0, 1, 2, 0),  // 184
    arms_of(2, 2, 2, 0),  // 185
    arms_of(2, 2, 0, 0),  // 186 double vertical
    arms_of(0, 2, 2, 0),  // 187
    arms_of(2, 0, 2, 0),  // 188
    arms_of(2, 0, 1, 0),  // 189
    arms_of(1, 0, 2, 0),  // 190
    arms_of(0, 1, 1, 0),  // 191
    arms_of(1, 0, 0, 1),  // 192
    arms_of(1, 0, 1, 1),  // 193
    arms_of(0, 1, 1, 1),  // 194
    arms_of(1, 1, 0, 1),  // 195
    arms_of(0, 0, 1, 1),  // 196 horizontal
    arms_of(1, 1, 1, 1),  // 197
    arms_of(1, 1, 0, 2),  // 198
    arms_of(2, 2, 0, 1),  // 199
    arms_of(2, 0, 0, 2),  // 200
    arms_of(0, 2, 0, 2),  // 201
    arms_of(2, 0, 2, 2),  // 202
    arms_of(0, 2, 2, 2),  // 203
    arms_of(2, 2, 0, 2),  // 204
    arms_of(0, 0, 2, 2),  // 205 double horizontal
    arms_of(2, 2, 2, 2),  // 206
    arms_of(1, 0, 2, 2),  // 207
    arms_of(2, 0, 1, 1),  // 208
    arms_of(0, 1, 2, 2),  // 209
    arms_of(0, 2, 1, 1),  // 210
    arms_of(2, 0, 0, 1),  // 211
    arms_of(1, 0, 0, 2),  // 212
    arms_of(0, 1, 0, 2),  // 213
    arms_of(0, 2, 0, 1),  // 214
    arms_of(2, 2, 1, 1),  // 215
    arms_of(1, 1, 2, 2),  // 216
    arms_of(1, 0, 1, 0),  // 217
    arms_of(0, 1, 0, 1),  // 218
};

constexpr uint8_t first_box = 179;

}  // namespace

Arms box_arms_of(uint8_t c) { return is_box_character(c) ? box_arms[c - first_box] : 0; }

uint8_t box_character(Arms a) {
    const unsigned up = arm_style(a, dir_up), down = arm_style(a, dir_down);
    const unsigned left = arm_style(a, dir_left), right = arm_style(a, dir_right);
    // A lone arm has no character of its own, so it is spread over its axis; up | down yields the
    // one style that is not 0. An up arm of style 2 becomes 2, 2, 0, 0, which is character 186.
    if ((up != 0) != (down != 0) && left == 0 && right == 0) a = arms_of(up | down, up | down, 0, 0);
    if ((left != 0) != (right != 0) && up == 0 && down == 0) a = arms_of(0, 0, left | right, left | right);
    for (std::size_t i = 0; i < box_arms.size(); ++i)
        if (box_arms[i] == a) return static_cast<uint8_t>(first_box + i);
    // Reached for no arms, and for arms of one axis in different styles, which no table entry has.
    return ' ';
}

Direction direction_opposite(Direction d) {
    switch (d) {
        case dir_up: return dir_down;
        case dir_down: return dir_up;
        case dir_left: return dir_right;
        case dir_right: break;
    }
    return dir_left;
}

bool is_box_character(uint8_t c) { return c >= first_box && c < first_box + box_arms.size(); }

Arms arms_join(Arms a, Direction d, LineStyle style) {
    const auto s = static_cast<unsigned>(style);
    // Only an arm already there on the axis is restyled, so a corner does not grow into a
    // crossing.
    const bool vertical = d == dir_up || d == dir_down;
    // The other arm of the axis takes the new style.
    for (Direction axis : vertical ? std::array{dir_up, dir_down} : std::array{dir_left, dir_right})
        if (arm_style(a, axis) != 0) a = (a & ~arm(axis, 3)) | arm(axis, s);
    // The old style is cleared first, since 1 | 2 would give 3, which is no style. Adding a double
    // right arm to character 179 (arms value 5) gives 5 | 128 = 133, which is character 198.
    return (a & ~arm(d, 3)) | arm(d, s);
}

// Works from the character alone, so a line's end counts as having both arms. Blank plus a single
// right arm shows as 196; adding up to that gives 193, whereas arms_join on the kept arms (64,
// then 65) gives 192.
uint8_t line_join(uint8_t c, Direction d, LineStyle style) {
    return box_character(arms_join(box_arms_of(c), d, style));
}

}  // namespace designer
