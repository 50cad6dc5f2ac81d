#include "suite/manager/formset_listing.h"

#include <cstdio>
#include <vector>

#include "common/dates.h"
#include "common/disk.h"
#include "screen/message.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/manager/formsets.h"

using namespace common;
using namespace screen;

namespace manager {

namespace {

constexpr int listing_visible = 16;
constexpr int listing_first_row = 5;

std::string listing_row(const FormSetEntry& e) {
    char text[80];
    std::snprintf(text, sizeof text, "%14s%8.8s   \xB3%4u \xB3%8s\xB3%6ld%9s", "", e.name.c_str(),
                  static_cast<unsigned>(e.forms), number_to_date(e.date).c_str(), e.size, "");
    return std::string(text).substr(0, 56);
}

void draw_listing_row(Window* w, const std::vector<FormSetEntry>& entries, int top, int i, bool selected) {
    // A row's last column is a blank that would stand on the right frame: a shown window does not
    // clip what is printed into it.
    popup_print(w, listing_first_row + i - top, 2, listing_row(entries[static_cast<std::size_t>(i)]).substr(0, 55),
                screen_colour(selected ? 7 : 2));
}

}  // namespace

std::optional<std::string> formset_listing(const std::string& directory) {
    const std::vector<FormSetEntry> entries = formset_entries(directory);
    const PopupWindow listing(22, 58, 2, screen_colour(2), "FormSet Listing", screen_colour(2));
    const PopupWindow figures_window(11, 22, 0, screen_colour(1), nullptr, screen_colour(1));
    if (!listing || !figures_window) return std::nullopt;
    Window* const w = listing.get();
    Window* const figures = figures_window.get();
    const WindowLabel labels[] = {
        {1, 2, "      Compressed FormSets in Current Directory        ", 2},
        {2, 2, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
               "\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
               "\xC4\xC4\xC4",
         2},
        {3, 2, "               Set Name  \xB3" "Forms\xB3" "Created \xB3  Size         ", 2},
        {4, 2, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5"
               "\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
               "\xC4\xC4\xC4",
         2},
        {3, 1, nullptr, 0}};
    popup_print_list(w, labels);
    char value[32];
    popup_print(figures, 3, 1, "FormSets:", screen_colour(1));
    popup_print(figures, 5, 1, "Disksize:", screen_colour(1));
    popup_print(figures, 7, 1, "Free:", screen_colour(1));
    std::snprintf(value, sizeof value, "%9d", static_cast<int>(entries.size()));
    popup_print(figures, 3, 11, value, screen_colour(1));
    std::snprintf(value, sizeof value, "%9lu", static_cast<unsigned long>(disk_size('@')));
    popup_print(figures, 5, 11, value, screen_colour(1));
    std::snprintf(value, sizeof value, "%9lu", static_cast<unsigned long>(disk_free_retry('@')));
    popup_print(figures, 7, 11, value, screen_colour(1));
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count && i < listing_visible; ++i) draw_listing_row(w, entries, 0, i, false);
    popup_show(w, 1, 0);
    popup_show(figures, 13, 58);

    std::optional<std::string> chosen;
    if (count == 0) {
        message_wait("No Closed FormSets found... Press any key to continue");
    } else {
        int top = 0, current = 0;
        // Moves the selection to i, scrolling one line at a time until it is visible.
        auto go = [&](int i) {
            draw_listing_row(w, entries, top, current, false);
            while (i < top) {
                popup_scroll(w, 1, screen_colour(2), listing_first_row, 1, listing_first_row + listing_visible - 1, 56, 1);
                --top;
                draw_listing_row(w, entries, top, top, false);
            }
            while (i >= top + listing_visible) {
                popup_scroll(w, 1, screen_colour(2), listing_first_row, 1, listing_first_row + listing_visible - 1, 56, 0);
                ++top;
                draw_listing_row(w, entries, top, top + listing_visible - 1, false);
            }
            current = i;
            draw_listing_row(w, entries, top, current, true);
        };
        go(0);
        for (;;) {
            const int key = wait_key();
            if (key == key_esc) break;
            if (key == key_enter) {
                chosen = entries[static_cast<std::size_t>(current)].name;
                break;
            }
            if (key == key_up && current > 0) go(current - 1);
            if (key == key_down && current + 1 < count) go(current + 1);
            if (key == key_ctrl_home) go(0);
            if (key == key_ctrl_end) go(count - 1);
        }
    }
    return chosen;
}

}  // namespace manager
