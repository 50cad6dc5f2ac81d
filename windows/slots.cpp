/*
 * Maps small slot numbers to kernel windows, so screens and menus can be addressed by slot while
 * the kernel numbers its own windows. The creators store the kernel's number in the shared slot
 * table, and the styling and placing functions look it up through slot_window. win_startup resets
 * the tables and counter first; status_windows_create must then take the first two slots, because
 * status_window reads a fixed slot.
 */
#include "windows/slots.h"

#include <cstdio>

#include "platform/keyboard.h"
#include "platform/video.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/win_kernel.h"

namespace windows {

Slot slot_table[slot_count];
int slot_counter = 0;
int colour_video_mode = 3;

namespace {

constexpr long max_window_bytes = 32766;
constexpr long window_memory_margin = 512;

}  // namespace

int status_window() { return slot_window(status_slot); }

int slot_window(int slot) {
    if (slot < 0 || slot >= slot_count) return -1;
    return slot_table[slot].window;
}

// Once the table is full the counter stays put and slot_count is returned, which
// form_window_create rejects.
int slot_next() { return slot_counter < slot_count ? slot_counter++ : slot_count; }

void status_windows_create() {
    int bottom = slot_next();
    if (form_window_create(bottom, 1, 80, 0, 7, 1, 7, 1) == 1) {
        int w = slot_window(bottom);
        win_colour(w, 5, 7, 1);
        win_colour(w, 6, 7, 0);
        // Selecting a role copies its attribute at that moment, so the colours have to be set
        // before this call.
        win_use_role(w, 5);
    }
    int top = slot_next();
    if (form_window_create(top, 1, 80, 0, 0, 2, 0, 2) == 1) {
        int w = slot_window(top);
        win_colour(w, 5, 2, 0);
        win_use_role(w, 5);
        form_window_place(top, 0, 0, 1, 80);
    }
}

int form_window_create(int slot, int rows, int columns, int frame_style, int background1,
                       int foreground1, int background2, int foreground2) {
    if (slot < 0 || slot >= slot_count) {
        // Nothing is drawn while updates are off, so output is switched on before the message.
        win_update_on();
        message_box("Too many windows - Insufficient window data space.", 18);
        return 0;
    }
    // Widened before multiplying, so the product is formed as a long. At two bytes per cell, 80
    // columns allow 204 rows (32640 bytes) but not 205 (32800).
    long cells = static_cast<long>(rows) * columns;
    if (rows <= 0 || columns <= 0 || cells * 2 > max_window_bytes) {
        win_update_on();
        message_box("Total size of form too large.", 18);
        return 0;
    }
    int total = 0, largest = 0, blocks = 0;
    win_memory_stats(total, largest, blocks);
    // A 25 x 80 window needs a free block of 4000 + 512 bytes. Failing here leaves the slot's
    // entry as it was, whereas a refusal by win_create sets it to -1.
    if (largest < cells * 2 + window_memory_margin) return 0;
    int w = 0;
    if (win_create(w, rows, columns) != 0) {
        slot_table[slot].window = -1;
        return 0;
    }
    slot_table[slot].window = static_cast<int16_t>(w);
    win_colour(w, 1, background1, foreground1);
    win_colour(w, 2, background2, foreground2);
    form_window_style(slot, frame_style);
    return 1;
}

void form_window_style(int slot, int frame_style) {
    int w = slot_window(slot);
    if (w < 0) return;
    win_frame(w, frame_style);
    // Has effect only on a framed window, hence after win_frame.
    win_frame_role(w, 1);
    win_use_role(w, 2);
    win_corner_wrap_off(w);
    win_wrap_off(w);
    win_paint(w, 2);
}

int form_window_place(int slot, int row, int column, int view_rows, int view_columns) {
    int w = slot_window(slot);
    win_place(w, row, column, view_rows, view_columns);
    return win_show(w);
}

int menu_window_create(int rows, int columns, int title_background, int title_foreground,
                       int item_background, int item_foreground, int bar_background,
                       int bar_foreground) {
    if (slot_counter >= slot_count) return -1;
    int slot = slot_counter;
    int w = 0;
    if (win_create(w, rows, columns) != 0) {
        slot_table[slot].window = -1;
    } else {
        slot_table[slot].window = static_cast<int16_t>(w);
        win_colour(w, 1, title_background, title_foreground);
        win_colour(w, 2, item_background, item_foreground);
        win_colour(w, 4, bar_background, bar_foreground);
        form_window_style(slot, 1);
    }
    // The slot is used up even when the kernel refused the window, so callers must check
    // slot_window as well as the returned number.
    ++slot_counter;
    return slot;
}

}  // namespace windows

int win_startup() {
    for (windows::Slot& s : windows::slot_table) s = windows::Slot{};
    for (windows::MenuEntry& m : windows::menu_table) {
        m.slot = -1;
        m.item_count = 0;
    }
    if (win_kernel_init(windows::window_memory_size) == nullptr) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "Unable to allocate %u bytes of Window memory. Continue(Y/N)> ",
                      windows::window_memory_size);
        platform::console_write(text);
        platform::Key k = platform::key_read();
        platform::console_write("\r\n");
        if (k.ascii != 'Y' && k.ascii != 'y') return 1;
        // The utility cannot work without its window memory: ask again for all of it.
        if (win_kernel_init(windows::window_memory_size) == nullptr) return 1;
    }
    windows::slot_counter = 0;
    return 0;
}

void win_shutdown() {
    // Must precede the release, after which kernel calls only return status 5.
    win_redraw_all();
    win_kernel_release();
}

void win_colour(int window, int role, int background, int foreground) {
    if (!windows::colour_mode()) return;
    // Background 7 with foreground 1 gives 7 * 16 + 1 = 113. A background of 8 or more sets bit 7,
    // the blink bit.
    win_set_role(window, role, (background & 0x0F) * 16 + (foreground & 0x0F));
}
