// The "Available  Features  Information" screen over the fixture printer files.
#include <gtest/gtest.h>

#include "drivers_utility/features_screen.h"
#include "platform/faults.h"
#include "tests/drivers_utility/screen_fixture.h"

namespace {

namespace du = drivers_utility;
using namespace screen_test;

using FeaturesScreen = UtilityScreen;

// The screen reads keys until it is left, so the keys and the look at the first key read are set
// up before the call. The look only collects what is displayed; the comparison waits until the
// screen has returned.
TEST_F(FeaturesScreen, DrawsTheLayoutAndThePrinterAtTheirRowsAndColumns) {
    std::vector<std::pair<std::string, std::string>> seen;  // expected, found
    // The width read is the length of the expected text, so blanks inside it and at its end are
    // checked too.
    auto at = [&](int row, int column, const std::string& expected) {
        seen.emplace_back(expected, main_text(row, column, static_cast<int>(expected.size())));
    };
    std::string help;
    uint8_t text_attr = 0;
    look_at_key(1, [&] {
        at(3, 0, "\xCD\xCD");
        at(3, 20, "\xCD\xCB\xCD");
        at(3, 55, "\xCD\xCB\xCD");
        at(3, 76, "\xCD\xCD");
        at(4, 21, "\xBA Available  Features  Information \xBA");
        at(5, 21, "\xC8\xCD");
        at(5, 55, "\xCD\xBC");
        at(8, 1, "     Available  Attributes               Available  Print  Modes");
        at(9, 3, "\xC9\xCD");
        at(9, 28, "\xCD\xBB   \xC9\xCD");
        at(9, 74, "\xCD\xBB");
        at(10, 33, "\xBA    Portrait       ");
        at(10, 53, "     Sideways         \xBA");
        // The literal is split because a hex escape takes every hex digit that follows: "\xBA1"
        // would be read as one escape. The same holds before the D of DRAFT, the F of FINAL and
        // the 8 of Shadow.
        at(11, 3, "\xBA" "1. Bold       .          \xBA");
        at(11, 33, "\xBA" "DRAFT      ( YES ) ");
        at(11, 53, " DRAFT       ( NO  )  \xBA");
        at(12, 3, "\xBA" "2. Italic     .");
        at(12, 33, "\xBA" "FINAL      ( YES ) ");
        at(12, 53, " FINAL       ( NO  )  \xBA");
        at(13, 3, "\xBA" "3. Underline  .");
        at(13, 33, "\xC7\xC4\xC4");
        at(13, 73, "\xC4\xC4\xB6");
        at(14, 33, "\xBA       CPI        ");
        at(14, 53, "         LPI          \xBA");
        at(15, 33, "\xBA   10  ( YES )    ");
        at(15, 53, "      6  ( YES )      \xBA");
        at(16, 33, "\xBA   12  ( NO  )    ");
        at(16, 53, "      8  ( NO  )      \xBA");
        at(17, 33, "\xBA   15  ( YES )    ");
        at(17, 53, "  Copies ( YES )      \xBA");
        at(18, 3, "\xBA" "8. Shadow     .");
        at(18, 33, "\xBA   17  ( NO  )    ");
        at(18, 53, "  Cancel ( NO  )      \xBA");
        at(19, 3, "\xC8\xCD");
        at(19, 28, "\xCD\xBC   \xC8\xCD");
        at(19, 74, "\xCD\xBC");
        // The name starts at column 24. The 24 blanks before it also show that the raw features
        // word, which would stand there, is not displayed.
        at(1, 0, std::string(24, ' ') + "Fixture Laser" + std::string(17, ' '));
        help = status_text();
        // Column 23 is the A of "Available": the frame is at 21 and a blank at 22.
        text_attr = main_attr(4, 23);
    });
    type("\x1b");
    du::features_screen();
    for (const auto& [expected, found] : seen) EXPECT_EQ(found, expected);
    EXPECT_EQ(help, " [PgUp]:Previous         [PgDn]:Next         [Enter]:Select          [Esc]:Exit ");
    EXPECT_EQ(text_attr, 0x0A);  // role 1 = (0, 10)
}

TEST_F(FeaturesScreen, TheRawFeaturesWordIsShownOnlyWhenAsked) {
    // 61440 is 0xF000, the features word of the second printer with only bits 12-15 set.
    for (bool raw : {false, true}) {
        du::utility.show_raw_features = raw;
        du::utility.current_printer = 1;
        std::string row1;
        look_at_key(1, [&] { row1 = main_text(1, 0, 20); });
        type("\x1b");
        du::features_screen();
        EXPECT_EQ(row1, raw ? "  Avail =61440      " : std::string(20, ' '));
    }
}

TEST_F(FeaturesScreen, BrowsingStepsThroughThePrintersAndEnterChoosesOne) {
    constexpr uint8_t alt_s = 0x1F;
    struct Case {
        const char* name;
        int start;  // current printer, 0-based
        std::vector<platform::Key> keys;
        int chosen;  // current printer afterwards
        // These are counts for one case. The fixture has three printers: from index 1 the first
        // PgDn reaches index 2, and the other two stay there and sound the edge tone, which makes
        // two. A key the screen does not take sounds the wrong-key tone instead.
        int edge_tones, wrong_tones, credits;
    } cases[] = {
        {"two steps down", 0, {{0, sc::page_down}, {0, sc::page_down}}, 2, 0, 0, 0},
        {"past the last", 1, {{0, sc::page_down}, {0, sc::page_down}, {0, sc::page_down}}, 2, 2, 0, 0},
        {"before the first", 0, {{0, sc::page_up}}, 0, 1, 0, 0},
        {"down and up", 0, {{0, sc::page_down}, {0, sc::page_up}}, 0, 0, 0, 0},
        {"F1 and a letter", 1, {{0, sc::f1}, {'x', 0x2D}}, 1, 0, 2, 0},
        {"Alt+S then C", 0, {{0, alt_s}, {'c', 0x2E}, {0, sc::f1}}, 1, 0, 0, 1},  // F1 closes the credits
        {"Alt+S then another key", 0, {{0, alt_s}, {'x', 0x2D}}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tone counts run on through the whole test, so each case compares the difference from
        // its own start.
        const int edge_before = tones(17000, 15000), wrong_before = tones(7000, 5000);
        du::utility.current_printer = c.start;
        std::string name;
        int credits = 0;  // key reads with the credits window (menu 1's title row at 5, 29) shown
        std::size_t reads = 0;
        pt::on_key_read([&] {
            if (pt::screen_text(5, 29, 20) == "  Quillpad Credits  ") ++credits;
            // The read after the case's own keys is the one that gets Enter, so the name is taken
            // when all browsing is done and before the choice is made.
            if (++reads == c.keys.size() + 1) name = main_text(1, 24, 29);
        });
        for (const platform::Key& k : c.keys) pt::keys_push(k);
        type("\r\x1b");  // Enter, then Esc in the editor: nothing edited, nothing asked
        du::features_screen();
        EXPECT_EQ(du::utility.current_printer, c.chosen);
        // The name field is padded with blanks, so only the length of the fixture's name is
        // compared.
        EXPECT_EQ(name.substr(0, std::string(fixture::names[c.chosen]).size()), fixture::names[c.chosen]);
        EXPECT_EQ(tones(17000, 15000) - edge_before, c.edge_tones);
        EXPECT_EQ(tones(7000, 5000) - wrong_before, c.wrong_tones);
        EXPECT_EQ(credits, c.credits);
        EXPECT_EQ(pt::keys_left(), 0u);
        // The hook refers to name, credits and reads, which end with this pass of the loop, so it
        // must be removed before they go.
        pt::on_key_read(nullptr);
    }
    // Esc while browsing leaves the current printer as it was.
    du::utility.current_printer = 0;
    pt::keys_push_scan(sc::page_down);
    type("\x1b");
    du::features_screen();
    EXPECT_EQ(du::utility.current_printer, 0);
    EXPECT_EQ(table(), before_.table);
}

TEST_F(FeaturesScreen, ASavedEditChangesExactlyItsBytesAfterTheFirstSaveBackup) {
    // The index is 0-based, so this is printer 2, whose record starts at byte 129 of the table.
    du::utility.current_printer = 1;
    type("\r");                 // choose printer 2
    type("\rItalic\r");         // attribute 1 "Normal" becomes "Italic"
    type("\t\r");               // Tab to Portrait FINAL and toggle bit 0
    type("\x1by");              // leave the editor and save
    du::features_screen();
    // Offset 31 is the low byte of the features word, where bit 0 is toggled. The new text is
    // padded with blanks up to its full stop, so the NUL at offset 39 becomes a blank; offsets 40
    // to 44 already held the same characters and do not show as changes.
    std::vector<std::size_t> expected = {129 + 31};
    for (std::size_t i = 129 + 33; i <= 129 + 39; ++i) expected.push_back(i);  // "Normal", its NUL
    const std::vector<uint8_t> after = table();
    EXPECT_EQ(fixture::differences(before_.table, after), expected);
    EXPECT_EQ(std::string(after.begin() + 129 + 33, after.begin() + 129 + 45), "Italic     .");
    EXPECT_EQ(after[129 + 32], 0xF0);  // bits 12-15 carried
    EXPECT_EQ(after[129 + 31], 0x01);
    EXPECT_EQ(controls(), before_.controls);
    // The backups hold both files as they were before the save, the controls file included
    // although this edit does not touch it. Pending is cleared once they are made, so it marks a
    // backup still to come.
    EXPECT_EQ(read("tbl.bak"), before_.table);
    EXPECT_EQ(read("cfg.bak"), before_.controls);
    EXPECT_FALSE(du::utility.backup.pending);
}

TEST_F(FeaturesScreen, NoLeavesBothFilesAndEscGoesBackToTheFields) {
    // Opening the attribute's prompt is enough to have the question asked on leaving, even though
    // Esc ends the prompt with no new text.
    type("\r\r\x1b\x1bn");  // Enter on attribute 1, Esc at its prompt, leave, then N
    du::features_screen();
    EXPECT_EQ(table(), before_.table);
    EXPECT_EQ(controls(), before_.controls);
    // Answering N does not use up the backup: it stays pending for the first real save.
    EXPECT_TRUE(du::utility.backup.pending);
    EXPECT_FALSE(exists("tbl.bak"));

    // Esc at the question goes back to the editor on the last field; the edit made before is
    // still there to be saved.
    std::string question;
    // Reads count from here: Enter, Tab, Enter and Esc are the first four, so the fifth is the one
    // waiting at the question.
    look_at_key(5, [&] { question = status_text(); });
    type("\r\t\r\x1b");  // choose printer 1, Tab to Portrait FINAL, toggle it, leave
    type("\x1b");        // Esc at the question
    type("\x1by");       // leave again without a new edit, and save
    du::features_screen();
    EXPECT_EQ(question.substr(0, 37), " Save this printer table ? <Y/N> :   ");
    // Once in the first run, answered N, and twice in the second, answered Esc and then Y.
    EXPECT_EQ(tones(1300, 12000), 3);  // the question asked three times in all
    // Printer 1's record starts at byte 0, so the toggled bit shows as a change at offset 31
    // alone.
    EXPECT_EQ(fixture::differences(before_.table, table()), std::vector<std::size_t>{31});
}

TEST_F(FeaturesScreen, ASaveThatCannotBeWrittenIsToldAndLeavesTheTable) {
    platform::FaultPlan plan;
    plan.fail_rename = true;
    std::string message;
    pt::on_key_read([&] {
        // One key left means only the blank for the message is still waiting, so the message is on
        // the screen at this read. The fault is lifted here, once it has had its effect.
        if (pt::keys_left() == 1) {
            message = status_text();
            platform::faults_clear();
        }
    });
    type("\r\t\r\x1b");  // printer 1, Tab to Portrait FINAL, toggle it, leave
    pt::keys_push_text("y");
    type(" ");  // for the message
    // Set last, so that the fault covers the screen's own work and not the preparation.
    platform::faults_set(plan);
    du::features_screen();
    // Clears the fault even if the hook never reached its condition, so that it cannot carry over
    // into later tests.
    platform::faults_clear();
    // The message up to column 60, where "Strike any key..." stands.
    EXPECT_EQ(message.substr(0, 60), std::string(" Cannot write  Quillpad.tbl  (disk full?) - nothing was changed ").substr(0, 60));
    EXPECT_EQ(table(), before_.table);
    EXPECT_EQ(pt::keys_left(), 0u);
}

TEST_F(FeaturesScreen, AMissingTableOrRecordIsToldAndNothingIsWritten) {
    struct Case {
        const char* name;
        bool remove_table;
        int current;
        const char* message;
    } cases[] = {
        {"no table", true, 0, "  Cannot find  Quillpad.tbl "},
        {"current printer past the end", false, 5, "Error file read - Quillpad.tbl file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case removes the table, so each case starts from freshly written files.
        fixture::write(dir());
        if (c.remove_table) std::filesystem::remove(dir() / "quillpad.tbl");
        // Index 5 would start at byte 5 * 129 = 645, past the 387 bytes of three records, so the
        // read finds no record.
        du::utility.current_printer = c.current;
        std::string message;
        look_at_key(1, [&] { message = status_text(); });
        type(" ");
        du::features_screen();
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(pt::keys_left(), 0u);
        // A missing table must stay missing: the screen reports it and does not create an empty
        // one.
        EXPECT_EQ(exists("quillpad.tbl"), !c.remove_table);
        EXPECT_EQ(controls(), before_.controls);
    }
}

}  // namespace
