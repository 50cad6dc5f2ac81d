/*
 * Lets the user mark printers in the pick list and turns the marks into printer numbers or
 * controls slots. printer_tags_open fills the PrinterTags that the other functions work on, so it
 * has to succeed first; printer_tags_run then flips tags, and printer_tags_close puts the old
 * window level back. Printer n stands in window row n but at index n - 1 of tagged and slots.
 */
#include "drivers_utility/printer_tags.h"

#include <algorithm>
#include <string>

#include "drivers_utility/printer_select.h"
#include "drivers_utility/startup.h"
#include "drivers_utility/utility_state.h"
#include "printer_files/results.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {
constexpr int max_view_rows = 10;
}  // namespace

bool printer_tags_open(PrinterTags& tags) {
    int count = printer_list_fill(&tags.slots);
    if (count < 0) {
        windows::message_box(printer_files::printer_files_message(count).c_str());
        return false;
    }
    const windows::MenuEntry& m = windows::menu_table[printer_list_menu];
    int w = windows::menu_window(printer_list_menu);
    if (w < 0) return false;
    tags.window = w;
    tags.count = count;
    tags.tagged.assign(static_cast<std::size_t>(count), false);
    tags.any_enter = false;
    win_get_level(w, tags.old_level);
    win_set_level(w, 255);
    win_colour(w, 1, 1, 15);
    win_use_role(w, 1);
    win_paint(w, 1);
    // One row more than the printers, because row 0 belongs to no printer: 3 printers get 4 rows,
    // and from 9 printers on the height stays at 10.
    win_place(w, m.screen_row, m.screen_column, std::min(count + 1, max_view_rows), m.width);
    win_show(w);
    windows::input_buffer_clear();
    return true;
}

void printer_tags_run(PrinterTags& tags, const char* help) {
    if (tags.count < 1) return;
    // current_printer counts from 0 and the menu from 1; the clamp also covers a current printer
    // beyond the end of a shorter table.
    int first = std::clamp(utility.current_printer + 1, 1, tags.count);
    for (;;) {
        int n = windows::menu_run(printer_list_menu, tags.count, first, windows::menu_caller_shown,
                                  windows::no_preset_key, help);
        if (n < 1) return;
        tags.any_enter = true;
        const std::size_t i = static_cast<std::size_t>(n - 1);
        tags.tagged[i] = !tags.tagged[i];
        win_puts_at(tags.window, n, 0, tags.tagged[i] ? "*" : " ");
        first = std::min(n + 1, tags.count);
    }
}

// Only the screen changes here: count, tagged and slots keep the numbering they got in
// printer_tags_open.
void printer_tags_drop(const PrinterTags& tags, const std::vector<int>& numbers) {
    int rows = 0, columns = 0, cursor_row = 0, cursor_column = 0, options = 0;
    win_get_state(tags.window, rows, columns, cursor_row, cursor_column, options);
    int k = 0;
    for (int n : numbers) {
        win_set_level(tags.window, 255);
        // k rows are already gone, so printer n has moved up to row n - k: for the numbers 2 and 5
        // the rows deleted are 2 and then 4. This works only with ascending numbers.
        win_goto(tags.window, n - k - 1, 0);
        win_delete_rows(tags.window, n - k, rows, columns, 1);
        win_update_on();
        ++k;
    }
}

std::vector<int> printer_tags_where(const PrinterTags& tags, bool tagged) {
    std::vector<int> out;
    for (int n = 1; n <= tags.count; ++n)
        if (tags.tagged[static_cast<std::size_t>(n - 1)] == tagged) out.push_back(n);
    return out;
}

std::vector<int> printer_tags_slots(const PrinterTags& tags, const std::vector<int>& numbers) {
    std::vector<int> out;
    for (int n : numbers) out.push_back(tags.slots[static_cast<std::size_t>(n - 1)]);
    return out;
}

int printer_tags_close(const PrinterTags& tags, int result) {
    if (tags.window >= 0) {
        win_hide(tags.window);
        win_set_level(tags.window, tags.old_level);
    }
    return result;
}

int printer_tags_fail(const PrinterTags& tags, const std::string& message) {
    windows::message_box(message.c_str());
    return printer_tags_close(tags, 1);
}

int printer_tags_fail(const PrinterTags& tags, int result) {
    return printer_tags_fail(tags, printer_files::printer_files_message(result));
}

}  // namespace drivers_utility
