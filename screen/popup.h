// Pop-up windows that remember what they cover.
//
// A window's one cell buffer is swapped with the screen: while hidden it holds the window's
// contents, while shown what the window covers.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

constexpr int popup_title_max = 34;

struct Window {
    uint8_t* cells = nullptr;  // rows x columns cells
    int rows = 0;              // height including the frame
    int columns = 0;           // width including the frame
    int top = 0;               // screen position of the top left corner, set by popup_show
    int left = 0;
    int frame_style = 0;       // 0 blank border, 1 single line, 2 double line
    bool shown = false;
    uint8_t attribute = 0;     // fill and frame
    char title[popup_title_max + 1] = {};
    uint8_t title_attribute = 0;
};

// One label of a table for popup_print_list; the table ends with an entry whose text is null.
struct WindowLabel {
    int row;
    int column;
    const char* text;
    int role;  // colour role (screen_colour)
};

// A new hidden window filled with blanks, framed and titled (title may be null); null when memory
// runs out.
Window* popup_create(int rows, int columns, int frame_style, int attribute, const char* title,
                     int title_attribute);
// Text at a window-relative position: cut before the last column while hidden, written straight
// to the screen while shown. Rows at or beyond the window's height are ignored.
void popup_print(Window* window, int row, int column, const std::string& text, int attribute);
void popup_put_char(Window* window, int character, int row, int column, int attribute);
// Puts the window on the screen at (top, left) (negative keeps the previous value). 0, or 1 when
// memory runs out; 0 at once when already shown.
int popup_show(Window* window, int top, int left);
// Takes it off the screen, restoring what it covered. 0, or 1 when memory runs out.
int popup_hide(Window* window);
// Releases the record and its buffer (a shown window's image stays on the screen).
void popup_free(Window* window);
// scroll_region on a window-relative rectangle; nothing while the window is hidden.
void popup_scroll(Window* window, int lines, int attribute, int top, int left, int bottom, int right,
                  int direction);
void popup_print_list(Window* window, const WindowLabel* labels);

// A window of popup_create, taken off the screen (when shown) and freed when its owner goes.
class PopupWindow {
public:
    PopupWindow(int rows, int columns, int frame_style, int attribute, const char* title, int title_attribute)
        : window_(popup_create(rows, columns, frame_style, attribute, title, title_attribute)) {}
    ~PopupWindow() {
        if (window_ == nullptr) return;
        popup_hide(window_);
        popup_free(window_);
    }
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;
    // Null when there was no memory for it.
    Window* get() const { return window_; }
    Window* operator->() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }

private:
    Window* window_;
};

}  // namespace screen
