// End to end: the real qpstart and qpmain from a copy of the demo suite directory, in tmux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace fs = std::filesystem;

namespace {

// Screen positions count from 0. Items stand on every other row, so item 0 is on row 8 and item 4
// on row 16, inside the menu window's rows 6 to 19.
constexpr int item_column = 26;
int item_row(int i) { return 8 + 2 * i; }

// 29 characters without a terminator. The tests add '\0' themselves where the files need it, as a
// std::string built from a literal drops it.
const std::string text29 = "P 11 12.0 LPT1 66 0.0 0.0 0.0";

class MenuEndToEnd : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here returns at once and gtest then leaves out the test body, so
    // the tests can rely on tmux and on a qpmain in the scratch directory. qpstart is not demanded
    // here; the tests that need it check for it themselves.
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        ASSERT_FALSE(suite.path().empty());
        // The demo suite's programs and data files, without the print driver utility and the forms
        // designer (so that choosing them brings up the launcher's program-disk prompt).
        harness::copy_suite_files(QP_SUITE_DIR, suite.path(), {"drvdesk", "qp"});
        ASSERT_TRUE(suite.find("qpmain")) << "the demo suite directory " << QP_SUITE_DIR << " has no qpmain";
    }
    // Sessions start in the scratch copy, so "./qpmain" and "./qpstart" name the copied programs,
    // and the files a test writes or reads through suite are the ones those programs see.
    harness::RunOptions options() const {
        harness::RunOptions o;
        o.directory = suite.path().string();
        return o;
    }

    // Asks for the title near the top and the end of the status bar on the bottom row, so that a
    // title alone does not count as a menu ready for keys.
    static bool main_menu_up(const harness::TmuxSession& s) {
        return s.wait_for_text_at(2, 24, "Quillpad Version 6.0 - Main Menu") &&
               s.wait_for_text_at(24, 71, "ESC=Exit");
    }
    // The item highlighted (black on white), or -1 when none or several are.
    static int highlighted(const harness::TmuxSession& s) {
        int found = -1;
        for (int i = 0; i < 5; ++i) {
            // One cell is enough for an item: the first of its text, where the highlight shows as
            // background 7.
            const harness::CellStyle c = s.cell_style(item_row(i), item_column);
            if (c.bg == harness::ansi_colour(7)) found = found < 0 ? i : -2;
        }
        return found;
    }
    // Keys reach the program asynchronously, so the screen is read again until the item lights up
    // or the wait gives up.
    static bool wait_highlight(const harness::TmuxSession& s, int item) {
        return harness::wait_until([&] { return highlighted(s) == item; });
    }

    // gtest builds a new fixture object for each test, so a QP3.SYS or KESTCLR.CFG written by one
    // test is not found by the next.
    harness::ScratchDir suite{"qpmenu-e2e"};
};

}  // namespace

TEST_F(MenuEndToEnd, LauncherBringsUpTheMainMenuAndEscEndsTheSuite) {
    if (!suite.find("qpstart")) GTEST_SKIP() << "qpstart is not built";
    harness::TmuxSession s("./qpstart", options());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(main_menu_up(s)) << s.dump();

    // Frame, title, status bar and the menu window at row 6, column 23 (14 by 34).
    EXPECT_EQ(s.text_at(1, 0, 1), "╔");
    EXPECT_EQ(s.text_at(23, 79, 1), "╝");
    EXPECT_EQ(s.text_at(24, 31, 17), "ENTER=Select Item");
    EXPECT_EQ(s.text_at(6, 23, 1), "╔");
    EXPECT_EQ(s.text_at(6, 56, 1), "╗");
    EXPECT_EQ(s.text_at(19, 23, 1), "╚");
    EXPECT_EQ(s.text_at(19, 56, 1), "╝");
    // Both texts are compared over 28 columns. The F5 text has 27 characters, so its last blank
    // checks the padding too.
    EXPECT_EQ(s.text_at(item_row(0), item_column, 28), "F1 Quillpad's Forms Designer");
    EXPECT_EQ(s.text_at(item_row(4), item_column, 28), "F5 KEST Product Information ");
    const harness::CellStyle frame = s.cell_style(12, 0);
    EXPECT_EQ(frame.fg, harness::ansi_colour(9));
    EXPECT_EQ(frame.bg, harness::ansi_colour(1));
    const harness::CellStyle status = s.cell_style(24, 0);
    EXPECT_EQ(status.bg, harness::ansi_colour(7));
    // Item 1 is sampled for the normal colours because item 0 carries the highlight at the start.
    const harness::CellStyle item = s.cell_style(item_row(1), item_column);
    EXPECT_EQ(item.fg, harness::ansi_colour(14));
    EXPECT_EQ(item.bg, harness::ansi_colour(0));
    EXPECT_EQ(highlighted(s), 0);

    s.send_keys({"Escape"});
    // The launcher passes on the 27 with which qpmain ends after Esc.
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}

TEST_F(MenuEndToEnd, HighlightMovesWithTheArrowKeys) {
    harness::TmuxSession s("./qpmain 2", options());
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    EXPECT_TRUE(wait_highlight(s, 0)) << s.dump();
    s.send_keys({"Up"});
    EXPECT_TRUE(wait_highlight(s, 0)) << "Up on the first item stays there\n" << s.dump();
    // Also confirms the Up before it: had that wrapped to item 4, these two Downs would end on
    // item 1 instead of 2.
    s.send_keys({"Down", "Down"});
    EXPECT_TRUE(wait_highlight(s, 2)) << s.dump();
    s.send_keys({"End"});
    EXPECT_TRUE(wait_highlight(s, 4)) << s.dump();
    s.send_keys({"Down"});
    EXPECT_TRUE(wait_highlight(s, 0)) << "Down on the last item wraps\n" << s.dump();
    // From item 0 a single Down gives item 1, which holds only if F6 and F10 moved nothing.
    s.send_keys({"F6", "F10", "Down"});
    EXPECT_TRUE(wait_highlight(s, 1)) << "F6 and F10 are ignored\n" << s.dump();
    // The forms manager, left with Esc and the preset Y, comes back to a freshly drawn menu on the
    // first item.
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Quillpad's Forms Manager")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Exit the Quillpad's Forms Manager")) << s.dump();
    s.send_keys({"Enter"});
    // Item 1 was highlighted when the forms manager was opened, so 0 shows that the menu did not
    // keep its place.
    EXPECT_TRUE(wait_highlight(s, 0)) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}

TEST_F(MenuEndToEnd, ExitCodesOfQpmain) {
    const struct {
        // Each key list ends the program. Three Downs go from item 0 to item 3, the F4 item, so
        // Enter there must give the same 3 as F4 itself.
        std::vector<std::string> keys;
        int code;
    } cases[] = {{{"F1"}, 0}, {{"F4"}, 3}, {{"Escape"}, 27}, {{"Down", "Down", "Down", "Enter"}, 3},
                 {{"M-4"}, 3}};  // Alt+4 is F4, for terminals that keep the function keys
    for (const auto& c : cases) {
        harness::TmuxSession s("./qpmain 2", options());
        ASSERT_TRUE(main_menu_up(s)) << s.dump();
        s.send_keys(c.keys);
        EXPECT_EQ(s.wait_for_exit(), c.code) << c.keys.front() << "\n" << s.dump();
    }
    // Without a mode argument the program ends by itself, so no menu is awaited and no key sent.
    harness::TmuxSession none("./qpmain", options());
    EXPECT_EQ(none.wait_for_exit(), 0);
}

TEST_F(MenuEndToEnd, DesignerAndDriverUtilityCodesReachTheLauncher) {
    if (!suite.find("qpstart")) GTEST_SKIP() << "qpstart is not built";
    // The text follows four leading characters in QP3.SYS; qp3param is later expected to hold the
    // text and its '\0' without those four. The "stale" content makes sure that a match comes from
    // a new write.
    suite.write("QP3.SYS", "1111" + text29 + '\0');
    suite.write("qp3param", "stale");
    harness::TmuxSession s("./qpstart", options());
    ASSERT_TRUE(main_menu_up(s)) << s.dump();

    // F1: qpmain writes qp3param and ends with 0; the launcher goes for the add-ons and the
    // designer, none of which this copy of the demo directory holds: Esc at each prompt, then the
    // menu again.
    s.send_keys({"F1"});
    // The prompts come in this order. Each must be gone before the next Esc is sent, or that key
    // could answer the wrong one; after the last prompt the menu itself may be what appears.
    for (const char* label : {"Relay Depot PROGRAM DISK", "Glimpse PROGRAM DISK", "QUILLPAD PROGRAM DISK"}) {
        ASSERT_TRUE(s.wait_for_text(label)) << s.dump();
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text_gone(label) || s.wait_for_text("Main Menu")) << s.dump();
    }
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    EXPECT_EQ(suite.read("qp3param"), text29 + '\0');

    // F4: code 3, the launcher looks for the print driver utility.
    s.send_keys({"F4"});
    ASSERT_TRUE(s.wait_for_text("Printer Utility PROGRAM DISK")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(main_menu_up(s)) << s.dump();

    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}

TEST_F(MenuEndToEnd, ProductInformationAndAHelpTopic) {
    harness::TmuxSession s("./qpmain 2", options());
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    s.send_keys({"F5"});
    ASSERT_TRUE(s.wait_for_text_at(3, 23, "KEST Publishing Product Information")) << s.dump();
    EXPECT_EQ(s.text_at(4, 19, 1), "┌");
    // Items are compared over their full 37 columns, blanks included, so the centring is checked
    // as well. The first is on row 5 and the list runs on without gaps between rows.
    EXPECT_EQ(s.text_at(5, 21, 37), "       Quillpad Forms Designer       ");
    EXPECT_EQ(s.text_at(18, 21, 37), "   Ordering and Sales Information    ");
    EXPECT_EQ(s.text_at(21, 61, 1), "┘");

    s.send_keys({"Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(s.wait_for_text("Help Window")) << s.dump();
    EXPECT_TRUE(s.wait_for_text("RELAY DEPOT POSTSCRIPT DRIVER")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Help Window")) << s.dump();
    // Three Downs from row 5 lead to row 8.
    EXPECT_EQ(s.cell_style(8, 21).bg, harness::ansi_colour(7)) << "the fourth item stays chosen\n" << s.dump();

    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("KEST Publishing Product Information")) << s.dump();
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}

TEST_F(MenuEndToEnd, ColourFileChangesARole) {
    // The length 8 covers the literal; three more bytes make 11, the first of them at index 8. The
    // resize fills the rest up to 22 with zeros.
    std::string colours = std::string("\x07\x1E\x0F\x1C\x70\x3F\x70\x4E", 8) + '\x2E' + '\x19' + '\x50';
    colours.resize(22, '\0');
    // Written before the session starts, so that the file is there when qpmain comes up. In 0x2E
    // the high digit 2 is the background and the low digit E (14) the foreground, the two values
    // expected of the heading below.
    suite.write("KESTCLR.CFG", colours);  // role 2 (byte 8): yellow on green
    harness::TmuxSession s("./qpmain 2", options());
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    s.send_keys({"F5"});
    ASSERT_TRUE(s.wait_for_text_at(3, 23, "KEST Publishing Product Information")) << s.dump();
    const harness::CellStyle heading = s.cell_style(3, 23);
    EXPECT_EQ(heading.fg, harness::ansi_colour(14));
    EXPECT_EQ(heading.bg, harness::ansi_colour(2));
    // Row 6 is the second item; the first, on row 5, has the highlight's colours when the window
    // opens.
    const harness::CellStyle item = s.cell_style(6, 21);
    EXPECT_EQ(item.bg, harness::ansi_colour(2));
    s.send_keys({"Escape"});
    ASSERT_TRUE(main_menu_up(s)) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}
