// The text cursor: its position and its shapes (normal and insert shapes chosen for the video mode).
#include "platform/video.h"
#include "screen/cursor.h"

namespace screen {

namespace {

// These starting values match the shapes for modes other than 7, so cursor_insert_mode has usable
// shapes even before cursor_shapes_init runs.
int saved_shape = 0x0607;
int normal_shape = 0x0607;
int insert_shape = 0x0507;

}  // namespace

void cursor_shapes_init() {
    // Only recorded here; the cursor on the screen keeps its shape. Call this before changing the
    // shape, or the saved value will be the changed one.
    saved_shape = platform::video_cursor_shape();
    if (platform::video_mode() == 7) {
        normal_shape = 0x0A0C;
        insert_shape = 0x090C;
    } else {
        normal_shape = 0x0607;
        insert_shape = 0x0507;
    }
}

void move_cursor(int row, int column) { platform::video_set_cursor(row, column); }

void cursor_set_shape(int shape) { platform::video_set_cursor_shape(static_cast<uint16_t>(shape)); }
int cursor_get_shape() { return platform::video_cursor_shape(); }
void cursor_insert_mode(bool insert) { cursor_set_shape(insert ? insert_shape : normal_shape); }
int cursor_hidden_shape() { return platform::cursor_hidden; }
int cursor_saved_shape() { return saved_shape; }
int cursor_normal_shape() { return normal_shape; }
int cursor_insert_shape() { return insert_shape; }

}  // namespace screen
