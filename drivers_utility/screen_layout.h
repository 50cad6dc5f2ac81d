// The fixed drawing of a form screen in the main window: texts, line boxes, horizontal rules and
// single line characters, all as data.
#pragma once

#include <cstdint>
#include <span>

namespace drivers_utility {

struct LayoutText {
    int row, column;
    const char* text;
};

enum class LineStyle { single, double_line };

// A box whose frame runs along rows top and bottom and columns left and right.
struct LayoutBox {
    int top, left, bottom, right;
    LineStyle style;
};

// A horizontal line on row from column left to right: first, fill..., last.
struct LayoutRule {
    int row, left, right;
    uint8_t first, fill, last;
};

// One character (a junction where lines meet).
struct LayoutCell {
    int row, column;
    uint8_t character;
};

struct Layout {
    std::span<const LayoutText> texts;
    std::span<const LayoutBox> boxes;
    std::span<const LayoutRule> rules;
    std::span<const LayoutCell> cells;
};

// Draws the layout in the window at its current attribute: texts first, then boxes, rules and
// cells over them.
void layout_draw(int window, const Layout& layout);

// Line characters (code page 437).
namespace line {
constexpr uint8_t single_horizontal = 0xC4, double_horizontal = 0xCD;
constexpr uint8_t single_tee_right = 0xC3;         // ├
constexpr uint8_t double_single_tee_right = 0xC7;  // ╟
constexpr uint8_t double_single_tee_left = 0xB6;   // ╢
constexpr uint8_t double_tee_right = 0xCC;         // ╠
constexpr uint8_t double_tee_left = 0xB9;          // ╣
constexpr uint8_t double_tee_down = 0xCB;          // ╦
}  // namespace line

}  // namespace drivers_utility
