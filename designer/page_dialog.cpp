/*
 * Runs the popup in which page size, characters per inch and lines per inch are chosen. The loop
 * redraws the values, waits for a key, and then moves between the fields or steps the current one.
 * Changes collect in a copy, and the caller's settings are touched only when Enter accepts a real
 * difference. The popup and the legend line are removed on both ways out of the loop.
 */
#include "designer/page_dialog.h"

#include <string>

#include "designer/help_topics.h"
#include "screen/help.h"
#include "screen/message.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/catalogue/catalogue_record.h"

using namespace screen;
using namespace catalogue;

namespace designer {

namespace {

constexpr int rows = 11, columns = 44;
constexpr int value_column = 25, value_width = 9;
constexpr const char* legend =
    " \x18\x19=Choose   \x1b\x1a or SPACE=Change   ENTER=Accept   ALT+H=Help          ESC=Cancel";

// Repaints the three values and the page's resulting capacity, so a step in one field shows its
// effect at once. Field i sits on row 2 + 2 * i, matching the labels page_dialog prints once.
void draw(Window* w, const PageSettings& page, int field) {
    const int normal = screen_colour(2), chosen = screen_colour(7);
    const std::string values[3] = {page_size_text(page.page_size), std::to_string(page.cpi), std::to_string(page.lpi)};
    for (int i = 0; i < 3; ++i) {
        std::string v = " " + values[i];
        // A fixed width of 9 blanks out what a longer earlier value left behind and keeps the
        // highlight bar even; longer text is cut.
        v.resize(value_width, ' ');
        popup_print(w, 2 + 2 * i, value_column, v, i == field ? chosen : normal);
    }
    const std::string size = " " + std::to_string(lines_per_page(page)) + " lines of " +
                             std::to_string(columns_per_page(page)) + " characters a page";
    std::string line = size;
    line.resize(columns - 4, ' ');
    popup_print(w, 8, 2, line, normal);
}

}  // namespace

std::string page_size_text(int code) { return std::to_string(code) + " " + page_size_name(code); }

bool page_dialog(PageSettings& page) {
    const int normal = screen_colour(2);
    Window* w = popup_create(rows, columns, 2, normal, " Page Settings ", normal);
    // Without a window the answer is the same as for a cancel, and page is unchanged.
    if (w == nullptr) return false;
    popup_print(w, 2, 3, "Page size", normal);
    popup_print(w, 4, 3, "Characters per inch", normal);
    popup_print(w, 6, 3, "Lines per inch", normal);
    for (int i = 0; i < 3; ++i) popup_print(w, 2 + 2 * i, value_column - 2, ":", normal);
    int screen_rows, screen_columns;
    screen_size(screen_rows, screen_columns);
    popup_show(w, (screen_rows - rows) / 2, (screen_columns - columns) / 2);
    MessageLine* line = message_show(legend);
    cursor_set_shape(cursor_hidden_shape());

    PageSettings edited = page;
    int field = 0;
    int key = 0;
    for (;;) {
        draw(w, edited, field);
        key = wait_key();
        if (key == key_enter || key == key_esc) break;
        // Space steps the same way as the right arrow; of the keys that reach the steps below,
        // only the left arrow goes back.
        const bool forward = key == key_right || key == ' ';
        switch (key) {
            // Adding 2 modulo 3 moves up one without going negative: from field 0 it wraps to 2,
            // from 2 it goes to 1.
            case key_up: field = (field + 2) % 3; break;
            case key_down: field = (field + 1) % 3; break;
            case key_left:
            case key_right:
            case ' ':
                if (field == 0) edited.page_size = page_size_step(edited.page_size, forward);
                if (field == 1) edited.cpi = cpi_step(edited.cpi, forward);
                if (field == 2) edited.lpi = lpi_step(edited.lpi, forward);
                break;
            case key_f1:
            case key_alt_h: help_show(help_page_settings); break;
            default: break;
        }
    }
    message_remove(line);
    popup_hide(w);
    popup_free(w);
    // True means the settings really changed: Enter with equal values returns false, just as Esc
    // does.
    if (key != key_enter || edited == page) return false;
    page = edited;
    return true;
}

}  // namespace designer
