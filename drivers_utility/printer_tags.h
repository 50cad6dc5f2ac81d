// The printer list in which the delete and limited-list screens tag printers: menu 3 filled from
// quillpad.tbl, a "*" in column 0 of each tagged row, and rows taken out of the list on screen.
#pragma once

#include <string>
#include <vector>

namespace drivers_utility {

struct PrinterTags {
    int window = -1;         // menu 3's window
    int old_level = 0;       // restored by printer_tags_close
    int count = 0;           // printers in the list
    std::vector<bool> tagged;  // [n - 1] for printer n
    std::vector<int> slots;    // [n - 1]: the controls slot printer n's record named when listed
    bool any_enter = false;  // Enter was pressed at least once
};

// Lists the printers and shows the list for tagging: level 255 (the old one kept), role 1 white
// on blue and painted over the whole window, placed at menu 3's position. False, with the message
// shown, when quillpad.tbl cannot be read; the list is then not shown.
bool printer_tags_open(PrinterTags& tags);

// Runs the list until Esc, starting on the current printer; each Enter toggles the tag of the
// chosen printer ("*" or " " in column 0 of its row) and the next pass starts on the printer after.
void printer_tags_run(PrinterTags& tags, const char* help);

// Takes the rows of the listed printers (1-based, ascending) out of the list on screen, one after
// the other, each followed by a full redraw.
void printer_tags_drop(const PrinterTags& tags, const std::vector<int>& numbers);

// The printers (1-based, ascending) whose tag is set, or clear when tagged is false.
std::vector<int> printer_tags_where(const PrinterTags& tags, bool tagged);
// The controls slots the listed printers' records named: what finds each of them again should
// another user change the table meanwhile.
std::vector<int> printer_tags_slots(const PrinterTags& tags, const std::vector<int>& numbers);

// Hides the list and gives it back its old level; returns result, for the screen to return.
int printer_tags_close(const PrinterTags& tags, int result = 0);
// Shows a message on the status line, then closes the list; 1.
int printer_tags_fail(const PrinterTags& tags, const std::string& message);
// The same with the message of a printer files result.
int printer_tags_fail(const PrinterTags& tags, int result);

}  // namespace drivers_utility
