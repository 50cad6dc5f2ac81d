/*
 * Shows a 16-bit word as a menu of Y/N marks and flips one bit per choice. The item texts, either
 * fixed or read from the printer table, are gathered first, the menu is built from them, and a
 * loop then runs it until nothing is chosen. Each flip goes at once to the caller's word, the
 * field on the screen and the mark in the list, so no later step accepts or drops the changes.
 */
#include "drivers_utility/bit_list.h"

#include <cstdio>

#include "drivers_utility/startup.h"
#include "drivers_utility/utility_state.h"
#include "printer_files/printer_record.h"
#include "printer_files/table_file.h"
#include "windows/menu.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {

// The order matters: entry 0 is item 1 and bit 0, entry 15 is item 16 and bit 15. The texts have
// at most fourteen characters, so even a two-digit item such as " 12.Full Line Font" ends at
// column 17, just before the mark.
const char* const special_controls[16] = {
    "Rotate Matrix", "Rotate Density", "Print  Blanks", "Rotate Row/Col",
    "Close Line Gap", "17 CPI  LQ N/A", "Length Adjust", "Download Font",
    "Method  5", "12 CPI Final ", "Position line", "Full Line Font",
    "Odd CPI=Graph", "Underscore", "6LPI Form Len", "No Draft Font",
};

constexpr int mark_column = 18;
constexpr int list_width = 20;
constexpr int list_level = 255;
constexpr int resting_level = 100;

const char* heading_of(BitList list) {
    switch (list) {
    case BitList::special_controls: return "  Special Controls  ";
    case BitList::reposition: return "  Reposition These  ";
    case BitList::letter_quality: return " Letter Quality Off";
    }
    return "";
}

// An attribute name as list text: up to its first NUL, control characters shown as blanks.
std::string attribute_item_text(const printer_files::PrinterRecord& record, int k) {
    std::string text;
    for (uint8_t b : record.attribute_names[static_cast<std::size_t>(k - 1)]) {
        if (b == 0) break;
        text.push_back(b < 0x20 ? ' ' : static_cast<char>(b));
    }
    return text;
}

}  // namespace

BitList bit_list_of(FieldType type) {
    switch (type) {
    case field_reposition: return BitList::reposition;
    case field_letter_quality: return BitList::letter_quality;
    default: return BitList::special_controls;
    }
}

std::string bit_list_item(BitList list, int n, const std::string& text, bool set) {
    char buf[64];
    std::snprintf(buf, sizeof buf,
                  list == BitList::special_controls ? " %d.%s              " : " %d. %s              ",
                  n, text.c_str());
    std::string item = buf;
    // Short items are padded so that index 18 exists; a text that reaches it loses that character
    // to the mark.
    if (item.size() <= mark_column) item.resize(mark_column + 1, ' ');
    item[mark_column] = set ? 'Y' : 'N';
    return item;
}

int bit_list(BitList list, uint16_t& word, const Field& where) {
    std::vector<std::string> texts;
    if (list == BitList::special_controls) {
        texts.assign(std::begin(special_controls), std::end(special_controls));
    } else {
        printer_files::PrinterRecord record;
        long got = printer_files::table_read_record(utility.current_printer + 1, record);
        // A negative result leaves before the word or the screen is touched. A record of another
        // length than record_size still gives the list, but with empty names.
        if (got < 0) return 0;
        for (int k = 1; k <= printer_files::attribute_count; ++k)
            texts.push_back(got == static_cast<long>(printer_files::record_size)
                                ? attribute_item_text(record, k)
                                : std::string());
    }

    const int count = static_cast<int>(texts.size());
    windows::menu_begin(code_list_menu, heading_of(list));
    for (int n = 1; n <= count; ++n)
        windows::menu_add(code_list_menu, bit_list_item(list, n, texts[static_cast<std::size_t>(n - 1)],
                                                        (word >> (n - 1)) & 1u)
                                              .c_str());
    int w = windows::menu_window(code_list_menu);
    if (w < 0) return 0;
    const windows::MenuEntry& menu = windows::menu_table[code_list_menu];
    win_set_level(w, list_level);
    win_place(w, menu.screen_row, menu.screen_column, count + 1, list_width);
    win_show(w);

    int last = 0;
    // item follows the last choice, so the next menu_run is given the item just flipped rather
    // than item 1.
    for (int item = 1;;) {
        int chosen = windows::menu_run(code_list_menu, count, item, windows::menu_caller_shown,
                                       windows::no_preset_key, nullptr);
        if (chosen == 0) break;
        last = item = chosen;
        // Item 3 gives the mask 1 << 2 = 4: a word of 5 becomes 1, and choosing the item again
        // makes it 5.
        word = static_cast<uint16_t>(word ^ (1u << (chosen - 1)));
        field_write(where, std::to_string(word));
        const char mark[2] = {(word >> (chosen - 1)) & 1u ? 'Y' : 'N', 0};
        // Only the mark is rewritten, in the window itself; the texts handed to menu_add keep
        // their first marks.
        win_write(w, win_write_at | win_write_raw, 0, 0, chosen, mark_column, mark);
    }
    win_hide(w);
    win_set_level(w, resting_level);
    return last;
}

}  // namespace drivers_utility
