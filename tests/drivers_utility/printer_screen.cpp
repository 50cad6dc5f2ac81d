/*
 * Runs the screens over the five-printer files with a hook on each key read, which records the
 * status line and the printer list for later queries and, once the key queue is empty, supplies
 * the next text from later_.
 */
#include "tests/drivers_utility/printer_screen.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace five_printers {

namespace pt = platform::testing;

void Screen::SetUp() {
    UtilityScreen::SetUp();
    pf_test::put_pair(five_printers::table(), five_printers::controls());
    pt::on_key_read([this] {
        statuses_.push_back(pt::screen_row_text(24));
        std::vector<std::string> rows;
        for (int r = 0; r <= 6; ++r) rows.push_back(pt::screen_text(10 + r, 23, 33));
        lists_.push_back(rows);
        if (pt::keys_left() == 0 && !later_.empty()) {
            pt::keys_push_text(later_.front());
            later_.pop_front();
        }
    });
}

void Screen::TearDown() {
    // The hook captures this, so it must be gone before the fixture is destroyed.
    pt::on_key_read(nullptr);
    UtilityScreen::TearDown();
}

void Screen::tag_printers_2_and_4() {
    press(platform::scan::down);
    type("\r");
    press(platform::scan::down);
    type("\r\x1b");
}

bool Screen::status_showed(const std::string& text) const {
    return std::any_of(statuses_.begin(), statuses_.end(),
                       [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

// Without an n of 0, a read that never happened gives a marker text, so a comparison fails instead
// of indexing past the end.
std::string Screen::list_row_at(std::size_t n, int r) const {
    if (n == 0) return pt::screen_text(10 + r, 23, 33);
    return n <= lists_.size() ? lists_[n - 1][static_cast<std::size_t>(r)] : std::string("(no such read)");
}

}  // namespace five_printers
