// The credits window in menu 1's place.
#include <gtest/gtest.h>

#include "drivers_utility/credits.h"
#include "platform/keyboard.h"
#include "tests/drivers_utility/printer_screen.h"

namespace {

namespace du = drivers_utility;
namespace pt = platform::testing;
namespace sc = platform::scan;

using Credits = five_printers::Screen;

// The hook copies the window while a key is being awaited, because nothing of it is left on the
// screen once show_credits returns.
TEST_F(Credits, FiveNumberedEntriesUntilAnyKeyExtendedOnesToo) {
    // A line is a blank, a digit, a dot and the name: 3 + 15 = 18 of the 20 columns, so a name
    // within the limit is not cut.
    for (const char* name : du::credits_names) EXPECT_LE(std::string(name).size(), 15u) << name;
    // Menu 1's interior is at screen row 5, column 29, 20 columns wide.
    std::vector<std::string> shown;
    pt::on_key_read([&] {
        for (int r = 0; r <= 6; ++r) shown.push_back(pt::screen_text(5 + r, 29, 20));
    });
    press(sc::f1);
    type("x");
    du::show_credits();
    // The hook adds seven rows each time it runs, so seven in all also proves that it ran once.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], "  Quillpad Credits  ");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(shown[static_cast<std::size_t>(i)],
                  (" " + std::to_string(i) + "." + du::credits_names[i - 1] + std::string(20, ' ')).substr(0, 20));
    EXPECT_EQ(shown[6], std::string(20, '\xC4')) << "the view holds the title and five rows, then the frame";
    EXPECT_EQ(pt::keys_left(), 1u) << "one key closes the window, an extended one whole";
    EXPECT_EQ(pt::screen_text(6, 29, 20), std::string(20, ' ')) << "the window is hidden again";
}

}  // namespace
