// Window slots: the numbered windows of the utility's screens, menus and status lines, the start-up
// of the window system, and the colouring, styling and placing of slot windows.
#pragma once

#include <cstdint>

namespace windows {

constexpr int slot_count = 32;
constexpr int slot_links = 4;
constexpr unsigned window_memory_size = 64992;

struct Slot {
    int16_t window = -1;              // kernel window number, -1 when the slot has none
    int16_t linked[slot_links] = {-1, -1, -1, -1};  // slots moving their cursor with this one
    int16_t follow_column[slot_links] = {};
    int16_t follow_row[slot_links] = {};
};

extern Slot slot_table[slot_count];
// The next slot to hand out; slots are handed out in order and never returned.
extern int slot_counter;
// The utility's video mode; colours are set only in mode 3 (80x25 colour).
extern int colour_video_mode;
inline bool colour_mode() { return colour_video_mode == 3; }

// The slots of the two status lines.
constexpr int status_slot = 0;
constexpr int top_line_slot = 1;
// Kernel window of the bottom status line (help lines, messages, prompts).
int status_window();
// Kernel window of a slot, -1 for a slot out of range or without a window.
int slot_window(int slot);
// Hands out the next slot (slot_count and above once the table is used up).
int slot_next();

// Creates the bottom status line (slot 0, placed by the caller) and the top line (slot 1, shown).
void status_windows_create();

// Creates a window of rows x columns in the slot with the frame style and the colours of roles 1
// and 2. 1 when made, 0 otherwise (too many windows and too large a window are told on the status
// line; lack of window memory is not).
int form_window_create(int slot, int rows, int columns, int frame_style, int background1,
                       int foreground1, int background2, int foreground2);
// The standard style of a slot window: the frame, frame role 1, role 2 selected, no wrap, painted
// in role 2.
void form_window_style(int slot, int frame_style);
// Places the slot's window and shows it; the kernel status of the show.
int form_window_place(int slot, int row, int column, int view_rows, int view_columns);
// A menu's window in the next slot: the slot number, or -1 when no slot was left. The slot's
// window is -1 when the kernel refused it.
int menu_window_create(int rows, int columns, int title_background, int title_foreground,
                       int item_background, int item_foreground, int bar_background,
                       int bar_foreground);

}  // namespace windows

// The window calls of the utility layer; like the kernel's, every win_ call is global.

// Prepares the slot and menu tables and asks for the window memory. When the memory is refused the
// console asks "Continue(Y/N)"; Y asks again for the full size. Returns 0 when the kernel runs,
// 1 when the program has to end with exit status 1.
int win_startup();
// Gives the window memory back (the screen is reset to the background first).
void win_shutdown();

// In colour mode stores background * 16 + foreground in the window's role; otherwise nothing.
void win_colour(int window, int role, int background, int foreground);
