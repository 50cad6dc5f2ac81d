// Cells, text, boxes and rectangle copies on the text screen.
#include <cstdint>
#include <cstring>

#include "platform/memory.h"
#include "platform/video.h"
#include "screen/cells.h"
#include "screen/screen.h"

namespace screen {

namespace {

// Tests against the size of video memory, whereas clip_limits also respects a smaller screen of
// the scheme.
bool on_screen(int row, int column) {
    return row >= 0 && row < platform::video_rows && column >= 0 && column < platform::video_columns;
}

bool text_mode() {
    int mode = platform::video_mode();
    return (mode >= 0 && mode <= 3) || mode == 7;
}

// The part of the scheme's screen that video memory really holds.
void clip_limits(int& rows, int& columns) {
    screen_size(rows, columns);
    if (rows > platform::video_rows) rows = platform::video_rows;
    if (columns > platform::video_columns) columns = platform::video_columns;
}

// Copies between the screen and a buffer of the whole rectangle; cells off the screen are skipped.
template <bool to_screen, typename Buffer>
int copy_rect(int top, int left, int bottom, int right, Buffer cells) {
    // An inverted rectangle or a null buffer copies nothing and returns 0, as does a graphics
    // mode, where memory does not hold character and attribute pairs.
    if (!text_mode() || cells == nullptr || bottom < top || right < left) return 0;
    int rows, columns;
    clip_limits(rows, columns);
    uint8_t* video = platform::video_memory();
    long width = right - left + 1;
    int copied = 0;
    for (int r = top < 0 ? 0 : top; r <= bottom && r < rows; ++r) {
        for (int c = left < 0 ? 0 : left; c <= right && c < columns; ++c) {
            // The buffer offset counts from the unclipped corner, so clipped cells keep their
            // place. With top -1, left 0 and width 10, screen cell (0, 2) is at (1 * 10 + 2) * 2 =
            // 24.
            long at = ((r - top) * width + (c - left)) * 2;
            // Rows in video memory are video_columns apart even when clip_limits allows fewer
            // columns.
            uint8_t* cell = video + (r * platform::video_columns + c) * 2;
            if constexpr (to_screen) {
                cell[0] = cells[at];
                cell[1] = cells[at + 1];
            } else {
                cells[at] = cell[0];
                cells[at + 1] = cell[1];
            }
            ++copied;
        }
    }
    return copied;
}

}  // namespace

void put_char(int character, int row, int column, int attribute) {
    if (!on_screen(row, column)) return;
    platform::video_write_cell(row, column, static_cast<uint8_t>(character), static_cast<uint8_t>(attribute));
}

void put_text(int row, int column, const std::string& text, int attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the right edge ends the loop. Cells left of the screen are dropped one at a time by
        // put_char, so text placed at column -2 shows from its third character.
        long c = column + static_cast<long>(i);
        if (c >= platform::video_columns) break;
        put_char(static_cast<unsigned char>(text[i]), row, static_cast<int>(c), attribute);
    }
}

void scroll_region(int lines, int attribute, int top, int left, int bottom, int right, int direction) {
    platform::video_scroll(lines, static_cast<uint8_t>(attribute), top, left, bottom, right, direction == 1);
}

void clear_screen() { platform::video_scroll(0, 0x07, 0, 0, 24, 79, false); }

void draw_box(int style, int top, int left, int bottom, int right, int attribute) {
    // top left, top right, bottom left, bottom right, horizontal, vertical
    static const int single_line[6] = {218, 191, 192, 217, 196, 179};
    static const int double_line[6] = {201, 187, 200, 188, 205, 186};
    const int* ch = style == 1 ? single_line : double_line;
    // The edges leave out the corners: a box from column 5 to 9 gets horizontal pieces in columns
    // 6 to 8, and a box two cells wide gets none.
    for (int c = left + 1; c < right; ++c) {
        put_char(ch[4], top, c, attribute);
        put_char(ch[4], bottom, c, attribute);
    }
    for (int r = top + 1; r < bottom; ++r) {
        put_char(ch[5], r, left, attribute);
        put_char(ch[5], r, right, attribute);
    }
    put_char(ch[0], top, left, attribute);
    put_char(ch[1], top, right, attribute);
    put_char(ch[2], bottom, left, attribute);
    put_char(ch[3], bottom, right, attribute);
}

// The buffer needs room for the whole rectangle even when part is off the screen: 5 rows of 10
// columns take 100 bytes.
int screen_save_rect(int top, int left, int bottom, int right, uint8_t* cells) {
    return copy_rect<false>(top, left, bottom, right, cells);
}

int screen_restore_rect(int top, int left, int bottom, int right, const uint8_t* cells) {
    return copy_rect<true>(top, left, bottom, right, cells);
}

bool screen_swap_rect(int top, int left, int bottom, int right, uint8_t* cells) {
    // The corners must be in order, because this size is computed before copy_rect checks them.
    const std::size_t bytes = static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 1) * 2;
    auto* temp = static_cast<uint8_t*>(platform::memory_allocate(bytes));
    // Memory is requested before the screen or the buffer is touched, so a refusal leaves both
    // unchanged.
    if (temp == nullptr) return false;
    // Cells off the screen keep the buffer's own contents in both copies.
    std::memcpy(temp, cells, bytes);
    // The screen must be saved before it is overwritten, and the buffer is replaced last because
    // the restore still reads from it.
    screen_save_rect(top, left, bottom, right, temp);
    screen_restore_rect(top, left, bottom, right, cells);
    std::memcpy(cells, temp, bytes);
    platform::memory_release(temp);
    // Also the result outside text modes, where both copies do nothing and the buffer gets its own
    // contents back.
    return true;
}

}  // namespace screen
