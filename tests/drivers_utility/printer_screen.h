// The utility's screens on the five printers.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/drivers_utility/five_printers.h"
#include "tests/drivers_utility/screen_fixture.h"

namespace five_printers {

// The utility's windows and menus as drvdesk builds them, over the five printers in C:\, with
// what the screen showed at each key read kept.
class Screen : public screen_test::UtilityScreen {
protected:
    void SetUp() override;
    void TearDown() override;

    // Tags printers 2 and 4 in a tagging list that opens on printer 1 (each Enter moves on to the
    // printer after), then Esc.
    static void tag_printers_2_and_4();
    // Keys typed only once the script has run out (after a message that discards typed keys).
    void later(const std::string& text) { later_.push_back(text); }

    // What the status line showed at each key read, and whether a text was among it.
    bool status_showed(const std::string& text) const;
    // Row r of the printer list's interior (menu 3 at screen row 10, column 23) at key read n
    // (1-based), or now with n = 0.
    std::string list_row_at(std::size_t n, int r) const;

    static Bytes file(const std::string& dos_name) { return pf_test::get_file(dos_name); }
    static bool has(const std::string& dos_name) { return pf_test::has_file(dos_name); }

    std::vector<std::string> statuses_;
    std::vector<std::vector<std::string>> lists_;  // the list's rows 0..6 at each key read
    std::deque<std::string> later_;
};

}  // namespace five_printers
