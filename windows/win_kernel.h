// The window kernel of drvdesk: up to 255 text windows kept in one block of window memory,
// composed in stacking order onto the 80x25 text screen.
//
// Every window has a character buffer of rows x columns cells (circular in rows), a cursor, a
// view (the part of the buffer shown on the screen), an optional frame with titles, and a table
// of 16 attributes indexed by role. Text, fills and frames name roles, not attributes.
//
// Rows, columns and positions are 0-based. Every operation returns a status (win_status below)
// unless its comment says otherwise. Nothing is drawn while updates are off, and writes, fills
// and cursor moves on a held or hidden window change only its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// Status codes of every operation.
enum win_status : int {
    win_done = 0,           // done
    win_adjusted = 1,       // done, but the position or view size was reduced to fit the screen
    win_bad_parameter = 2,  // bad function or parameter
    win_no_memory = 3,      // out of window memory, or no free window number
    win_no_window = 4,      // no such window, window not shown, or window has no buffer
    win_not_initialised = 5,// kernel not started
    win_nothing_there = 6,  // no window at that screen position
    win_no_display = 8,     // the display cannot be read
};

// Roles: an index 0..15 into a window's role table.
constexpr int win_role_count = 16;

// Option bits (win_get_state reports them, with win_shown_flag added for a shown window).
enum win_option : int {
    win_opt_wrap = 0x01,         // at the end of a row continue on the next row
    win_opt_row_redraw = 0x02,   // automatic redraw only when a write completes a row
    win_opt_hold = 0x04,         // no automatic redraw
    win_opt_follow = 0x08,       // the view scrolls to keep the cursor visible (set on new windows)
    win_opt_corner_wrap = 0x10,  // at the bottom-right corner continue at (0,0) instead of scrolling
};
constexpr int win_shown_flag = 0x8000;

// Frame styles of win_frame.
enum win_frame_style : int {
    win_frame_none = 0,
    win_frame_single = 1,
    win_frame_double = 2,
    win_frame_char = 3,  // every frame cell is the frame character (see win_fill area 3)
};

// Cursor types of win_cursor_type.
enum win_cursor : int {
    win_cursor_hidden = 0,
    win_cursor_underline = 1,
    win_cursor_block = 2,
    win_cursor_custom = 0xFF,  // shape given as start scan line (high byte) and end (low byte)
};

// Area codes of win_fill: runs of cells in buffer order (logical rows, left to right).
enum win_area : int {
    win_area_to_end = 0,        // cursor to the end of the buffer
    win_area_from_start = 1,    // start of the buffer to the cursor (inclusive)
    win_area_all = 2,           // the whole buffer
    win_area_frame = 3,         // the frame: character (style 3) and role, see win_frame_role
    win_area_to_row_end = 4,    // cursor to the end of its row
    win_area_from_row_start = 5,// start of the cursor's row to the cursor (inclusive)
    win_area_row = 6,           // the cursor's whole row (7 means the same)
};

// Option bits of win_write, the general form behind the win_puts family.
enum win_write_option : int {
    win_write_show = 0x01,      // show the window first if it is hidden (origin at (0,0))
    win_write_raw = 0x02,       // every byte is a glyph: no control characters or escapes
    win_write_clear = 0x04,     // clear the buffer and home the cursor first
    win_write_at = 0x08,        // move the cursor to (row, column) first, if inside the buffer
    win_write_no_redraw = 0x10, // do not redraw afterwards
};

// --- Start and end -------------------------------------------------------------------------

// Starts the kernel in the given window memory. video_mode 0 keeps the platform's current mode;
// modes 1..3 and 7 are set; 4, 5 and 6 (and any other) give status 2. Status 8 when the video
// memory does not answer, 3 when the memory cannot hold the screen image and row table. On any
// failure the kernel stays uninitialised. Starting again forgets every window.
int win_kernel_start(void* memory, std::size_t bytes, int video_mode = 0);

// Takes bytes of window memory from the platform and starts the kernel in it in the current video
// mode. Returns the memory, or nullptr when the platform refuses it or the kernel cannot start
// in it (the memory is then given back).
void* win_kernel_init(unsigned bytes);

// Ends the kernel (later calls give status 5) and gives back memory taken by win_kernel_init.
void win_kernel_release();

// True once the kernel has been started.
bool win_kernel_ready();

// The video mode the kernel runs in (0 when not started).
int win_video_mode();

// --- Windows ---------------------------------------------------------------------------------

// A new hidden window at (0,0) with view = whole buffer, no frame, level 128, current role 2,
// current attribute 0, follow on, the buffer spaces in role 2's attribute. rows and columns
// 1..255 (status 2 otherwise); 32768 cells or more, no memory or no free number: status 3 and
// window 0.
int win_create(int& w, int rows, int columns);

// Moves w and changes its view. row and column 0xFF keep the current position; view rows and
// columns 0 keep the current view size. A shown window is hidden, moved and shown again (origin
// reset to (0,0)); a hidden one keeps its origin. Status 1 when the result had to be fitted to
// the screen.
int win_place(int w, int row, int column, int view_rows, int view_columns);

// Puts w on top of every shown window whose level is not higher than its own, fitting it to the
// screen (status 1 when reduced). The view keeps the origin it had. A framed window without
// memory for its frame cells is shown without a frame (status 3).
int win_show(int w);
// Takes w off the screen and redraws what lay beneath.
int win_hide(int w);

// Brings w and every window above it up to date on the screen.
int win_refresh(int w);
// No screen output at all until win_update_on.
int win_update_off();
// Allows output again and rebuilds the whole screen from all shown windows.
int win_update_on();
// Background on every screen row, written out; cursor underline-shaped at (0,0). Windows are not
// drawn (used at the end of the program).
int win_redraw_all();

// --- Text ------------------------------------------------------------------------------------

// Writes text at the cursor: CR, LF, BS, TAB and ESC sequences (ESC [ p;p... H f A B C D J K m s
// u h n R, ESC !, ESC @ k, ESC = r k, ESC ESC) are acted on, every other byte is a glyph.
int win_puts(int w, const char* text);
// The same with every byte shown as its glyph.
int win_puts_raw(int w, const char* text);
// Clears the buffer (characters only), homes the cursor, then as win_puts.
int win_clear_puts(int w, const char* text);
// Moves the cursor to (row, column) if that lies inside the buffer (else leaves it), then as
// win_puts.
int win_puts_at(int w, int row, int column, const char* text);
// Formats like printf and writes the result with win_puts in pieces of at most 255 characters;
// the status of the last write.
int win_printf(int w, const char* format, ...) __attribute__((format(printf, 2, 3)));
// General write: options (win_write_option bits), the terminator byte, count (0 = up to the
// terminator, else exactly count bytes), position for win_write_at.
int win_write(int w, int options, char terminator, int count, int row, int column,
              const char* text);

// Sets the cursor. A row not below the rows or a column not below the columns gives status 2,
// except that 0 is always accepted.
int win_goto(int w, int row, int column);

// --- Fills -----------------------------------------------------------------------------------

// Fills an area (win_area) of w: count 0 the whole run, else at most count cells from its start.
// character 0 writes only attributes; a role whose attribute is 0 writes only characters;
// otherwise both. Area 3 is win_frame_role with the character (style 3 frame character).
int win_fill(int w, int character, int role, int count, int area);
// Every cell gets role's attribute; characters stay.
int win_paint(int w, int role);
// Every character becomes a space (attributes stay); cursor to (0,0).
int win_clear(int w);
// Spaces from the cursor to the end of its row (attributes stay).
int win_clear_eol(int w);

// --- Frames, titles, colours -------------------------------------------------------------------

// Frame style 0..3 (win_frame_style). Choosing a style sets the frame role to 1 when it was 0.
// Adding or removing the frame of a shown window shows it again, origin at (0,0).
int win_frame(int w, int style);
// The frame takes role's attribute (a framed window only; role 0 leaves it).
int win_frame_role(int w, int role);
// One title: " " + text + " " in the top frame line from column 1. Shows the next time the frame
// is built (when the window is shown or restyled). nullptr removes the title.
int win_title(int w, const char* text);
// Role role mod 16 gets the attribute (bits 0-3 foreground, 4-6 background, 7 blink).
int win_set_role(int w, int role, int attribute);
// The current attribute becomes role's attribute at this moment (a later win_set_role does not
// change it). The previous attribute and role go to the out parameters when given.
int win_use_role(int w, int role, int* previous_attribute = nullptr, int* previous_role = nullptr);

// --- Cursor, levels, options -----------------------------------------------------------------

// Cursor shown while w is the top shown window: win_cursor type, shape for win_cursor_custom.
int win_cursor_type(int w, int type, int shape = 0);
// Stacking level 1..255 (0 or more than 255: status 2); a shown window is restacked.
int win_set_level(int w, int level);
int win_get_level(int w, int& level);
// While held, writes, fills and cursor moves do not redraw w.
int win_hold(int w);
int win_release(int w);
int win_follow_on(int w);
int win_follow_off(int w);
int win_wrap_on(int w);
int win_wrap_off(int w);
int win_corner_wrap_on(int w);
int win_corner_wrap_off(int w);
// Row-wise redraw: a write redraws w only when it completes a row, and redraws of other windows
// leave w's own changes for its next redraw (w still stays on top of the windows below it).
int win_row_redraw(int w, bool on);

// --- Queries ---------------------------------------------------------------------------------

// options has win_shown_flag added when the window is shown.
int win_get_state(int w, int& rows, int& columns, int& cursor_row, int& cursor_column,
                  int& options);
int win_get_place(int w, int& screen_row, int& screen_column, int& origin_row,
                  int& origin_column, int& view_rows, int& view_columns);
// Copies the characters (not attributes) of buffer row row, columns 0..columns-1, into
// destination (columns bytes, no terminator added). The row's first cell (character in the low
// byte, attribute in the high byte) goes to first_cell when given.
int win_read_row(int w, int row, char* destination, uint16_t* first_cell = nullptr);
// Total free bytes, the largest block and the number of free blocks of the window memory; sizes
// are what a request could use.
int win_memory_stats(int& total_free, int& largest_block, int& free_blocks);
// The top shown window covering screen cell (row, column), frame included; status 6 when none.
int win_at(int row, int column, int& w);

// Moves (last - first) x width + 1 cells, starting at the first cell of row first + n, down to the
// first cell of row first (rows of width cells counted from the start of the buffer memory),
// within the buffer. Nothing is redrawn: follow with win_update_on.
int win_delete_rows(int w, int first, int last, int width, int n);
