/*
 * Draws a form from data tables by turning each shape into strings of line characters and writing
 * them at fixed window positions. Later shapes overwrite earlier ones where they meet, so a
 * junction character has to be a cell, which is drawn last.
 */
#include "drivers_utility/screen_layout.h"

#include <string>

#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {

struct BoxChars {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr BoxChars single_box{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr BoxChars double_box{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

void put(int w, int row, int column, const std::string& text) {
    win_write(w, win_write_at | win_write_raw, 0, static_cast<int>(text.size()), row, column,
              text.c_str());
}

std::string line_of(uint8_t first, uint8_t fill, uint8_t last, int length) {
    // length must be at least 1, as front and back need a character; at exactly 1 only last
    // remains.
    std::string s(static_cast<std::size_t>(length), static_cast<char>(fill));
    s.front() = static_cast<char>(first);
    s.back() = static_cast<char>(last);
    return s;
}

}  // namespace

void layout_draw(int w, const Layout& layout) {
    for (const LayoutText& t : layout.texts) put(w, t.row, t.column, t.text);
    for (const LayoutBox& b : layout.boxes) {
        const BoxChars& c = b.style == LineStyle::single ? single_box : double_box;
        // Both edge columns belong to the box: left 2 and right 10 give a length of 9.
        const int length = b.right - b.left + 1;
        put(w, b.top, b.left, line_of(c.top_left, c.horizontal, c.top_right, length));
        put(w, b.bottom, b.left, line_of(c.bottom_left, c.horizontal, c.bottom_right, length));
        const std::string side(1, static_cast<char>(c.vertical));
        // The corner rows are left out, so a box two rows high gets no side characters.
        for (int row = b.top + 1; row < b.bottom; ++row) {
            put(w, row, b.left, side);
            put(w, row, b.right, side);
        }
    }
    for (const LayoutRule& r : layout.rules)
        put(w, r.row, r.left, line_of(r.first, r.fill, r.last, r.right - r.left + 1));
    for (const LayoutCell& c : layout.cells) put(w, c.row, c.column, std::string(1, static_cast<char>(c.character)));
}

}  // namespace drivers_utility
