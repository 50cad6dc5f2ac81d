// Message lines: a row of cells swapped with the screen row they cover (screen_swap_rect).
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "screen/msgline.h"
#include "screen/screen.h"

namespace screen {

namespace {

std::size_t cell_bytes(const MessageLine* line) { return static_cast<std::size_t>(line->width) * 2; }

// A non-null text must hold at least width characters, as no terminator is looked for; null gives
// blanks.
void fill(MessageLine* line, const char* text) {
    for (int c = 0; c < line->width; ++c) {
        line->cells[c * 2] = static_cast<uint8_t>(text != nullptr ? text[c] : ' ');
        line->cells[c * 2 + 1] = static_cast<uint8_t>(line->attribute);
    }
}

}  // namespace

MessageLine* msgline_create(int row, int width, int attribute) {
    if (width == 0) return nullptr;
    void* record = platform::memory_allocate(sizeof(MessageLine));
    if (record == nullptr) return nullptr;
    // Built in raw memory, which is why msgline_free runs the destructor and releases the memory
    // as separate steps.
    auto* line = new (record) MessageLine;
    line->row = row < 0 ? 24 : row;
    line->width = width < 0 ? 80 : width;
    line->attribute = attribute < 0 ? message_colour() : attribute;
    line->cells = static_cast<uint8_t*>(platform::memory_allocate(cell_bytes(line)));
    if (line->cells == nullptr) {
        platform::memory_release(record);
        return nullptr;
    }
    fill(line, nullptr);
    return line;
}

void msgline_set(MessageLine* line, const std::string& text) {
    // While the line is shown, cells holds the covered screen row; text stored now would land on
    // the screen when the line is hidden.
    if (line == nullptr || line->shown) return;
    auto* work = static_cast<char*>(platform::memory_allocate(static_cast<std::size_t>(line->width) + 1));
    if (work == nullptr) {
        fill(line, nullptr);
        return;
    }
    std::memset(work, ' ', static_cast<std::size_t>(line->width));
    // With a width of 80, 100 characters are cut to 80, and 5 are followed by the 75 blanks
    // already set.
    std::size_t n = text.size() < static_cast<std::size_t>(line->width) ? text.size() : static_cast<std::size_t>(line->width);
    std::memcpy(work, text.data(), n);
    fill(line, work);
    platform::memory_release(work);
}

int msgline_show(MessageLine* line) {
    if (line == nullptr) return 1;
    if (line->shown) return 0;
    // The flag changes after a successful swap, so a failed one leaves the line hidden with its
    // text still in cells.
    if (!screen_swap_rect(line->row, 0, line->row, line->width - 1, line->cells)) return 1;
    line->shown = true;
    return 0;
}

int msgline_hide(MessageLine* line) {
    if (line == nullptr) return 1;
    if (!line->shown) return 0;
    if (!screen_swap_rect(line->row, 0, line->row, line->width - 1, line->cells)) return 1;
    line->shown = false;
    return 0;
}

// Does not restore the screen: a shown line must go through msgline_hide first, or the covered row
// is lost with cells.
void msgline_free(MessageLine* line) {
    if (line == nullptr) return;
    platform::memory_release(line->cells);
    line->~MessageLine();
    platform::memory_release(line);
}

}  // namespace screen
