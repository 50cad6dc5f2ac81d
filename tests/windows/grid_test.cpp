// Grid editing on a small slot window of 250 columns: the cursor keys, paging, linked windows and
// the editor's keys at their edges.
#include <string>
#include <vector>

#include "tests/windows/utility_fixture.h"
#include "windows/grid.h"

namespace {

namespace sc = platform::scan;

// Drives the grid functions through a slot number and reads the results back from the window
// behind that slot. The rows are 250 columns wide and the view shows 60 of them.
class Grid : public UtilityWindows {
protected:
    // A window of rows x 250 columns in a new slot, shown at (2, 2) with a view of view_rows x 60.
    int make(int rows, int view_rows = 3) {
        int slot = windows::slot_next();
        EXPECT_EQ(windows::form_window_create(slot, rows, 250, win_frame_double, 1, 15, 1, 7), 1);
        windows::form_window_place(slot, 2, 2, view_rows, 60);
        return slot;
    }
    static int window(int slot) { return windows::slot_window(slot); }
    static std::pair<int, int> cursor(int slot) {
        int rows, columns, r, c, options;
        win_get_state(window(slot), rows, columns, r, c, options);
        return {r, c};
    }
    static int origin(int slot) {
        int sr, scol, orow, ocol, vr, vc;
        win_get_place(window(slot), sr, scol, orow, ocol, vr, vc);
        return orow;
    }
    static std::string row(int slot, int r) {
        std::string text(250, '\0');
        win_read_row(window(slot), r, text.data());
        return text;
    }
    static void put(int slot, int r, const std::string& text) {
        win_write(window(slot), win_write_at | win_write_raw, 0, static_cast<int>(text.size()), r, 0,
                  text.c_str());
    }
    static void key(uint8_t ascii, uint8_t scan) { pt::keys_push({ascii, scan}); }
    // Runs the editor over the keys given so far, then Esc; its result.
    static int edit(int slot) {
        // The editor runs until Esc, so one must end the queue. Each run starts at row 0, column
        // 18 in overwrite mode, wherever the last one stopped; the tests with several runs count
        // on it. The result is 1 if the run changed the text, else 0.
        key(27, sc::esc);
        return windows::grid_edit(slot, "Heading", printed);
    }
    static void printed(int slot, const char* heading) {
        print_calls.push_back(std::to_string(slot) + ":" + heading);
    }
    // Static because the callback has no object to reach; the list outlives a test, so SetUp
    // empties it.
    static inline std::vector<std::string> print_calls;
    void SetUp() override {
        UtilityWindows::SetUp();
        print_calls.clear();
    }
};

TEST_F(Grid, CursorKeysMoveByTheirWrapModes) {
    // With wrap 0 an arrow key stops at the edge and beeps. Wrap 1 carries Left and Right on into
    // the neighbouring row, as from (2, 0) to (1, 249), but still stops Down at the last row. Wrap
    // 2 stays in the same row or column and goes round, as Up from row 0 to row 4.
    struct Case {
        std::pair<int, int> from;
        uint8_t scan;
        int wrap;
        std::pair<int, int> to;
        bool edge_beep;
    } cases[] = {
        {{0, 5}, sc::up, 0, {0, 5}, true},
        {{0, 5}, sc::up, 2, {4, 5}, false},
        {{4, 5}, sc::down, 1, {4, 5}, true},
        {{4, 5}, sc::down, 2, {0, 5}, false},
        {{2, 0}, sc::left, 0, {2, 0}, true},
        {{2, 0}, sc::left, 1, {1, 249}, false},
        {{0, 0}, sc::left, 2, {0, 249}, false},
        {{2, 249}, sc::right, 0, {2, 249}, true},
        {{2, 249}, sc::right, 1, {3, 0}, false},
        {{4, 249}, sc::right, 1, {4, 0}, false},  // the last row stays the last row
        {{1, 30}, sc::home, 0, {1, 0}, false},
        {{1, 30}, sc::end, 0, {1, 13}, false},     // after "Label  ab  cd"
        {{3, 30}, sc::end, 0, {3, 249}, false},    // a blank row
        {{1, 12}, sc::ctrl_left, 0, {1, 11}, false},
        {{1, 11}, sc::ctrl_left, 0, {1, 7}, false},
        {{1, 7}, sc::ctrl_right, 0, {1, 11}, false},
        {{1, 12}, sc::ctrl_right, 0, {1, 249}, false},
        {{3, 30}, sc::ctrl_home, 0, {0, 0}, false},
        {{1, 30}, sc::ctrl_end, 0, {4, 30}, false},
        {{1, 30}, sc::ctrl_end, 1, {4, 0}, false},
    };
    const int slot = make(5);
    // The words start at columns 0, 7 and 11 and the text ends at 12, so End gives 13, and
    // Ctrl-Left from 12 gives 11, then 7. With no further word, Ctrl-Right goes to column 249.
    put(slot, 1, "Label  ab  cd");
    for (const Case& c : cases) {
        windows::grid_sync(slot, c.from.first, c.from.second);
        const auto beeps = count_sounds(17000, 15000);
        EXPECT_EQ(windows::grid_move(slot, c.scan, c.wrap), c.scan);
        EXPECT_EQ(cursor(slot), c.to) << "scan " << int{c.scan} << " from " << c.from.first << "," << c.from.second;
        EXPECT_EQ(count_sounds(17000, 15000) - beeps, c.edge_beep ? 1 : 0) << "scan " << int{c.scan};
    }
    // F5 is no cursor key: it gets another sound, and the total of 1 shows that none of the moves
    // above made it.
    windows::grid_move(slot, sc::f5, 0);
    EXPECT_EQ(count_sounds(7000, 5000), 1);
}

TEST_F(Grid, PagingKeepsTheCursorsPlaceInTheViewAndStopsAtTheEnds) {
    const int slot = make(20, 6);
    windows::grid_sync(slot, 1, 20);
    // Half the six-row view is 3: the top row goes from 0 to 3 and the cursor from 1 to 4, so it
    // stays one row below the top.
    windows::grid_page(slot, 1, 2);  // down by 3
    EXPECT_EQ(origin(slot), 3);
    EXPECT_EQ(cursor(slot), std::make_pair(4, 20));
    windows::grid_move(slot, sc::page_down, 0);
    windows::grid_move(slot, sc::page_down, 0);
    windows::grid_move(slot, sc::page_down, 0);
    windows::grid_move(slot, sc::page_down, 0);  // bounded by the buffer: rows 14-19
    EXPECT_EQ(origin(slot), 14);
    EXPECT_EQ(cursor(slot), std::make_pair(15, 20));
    const auto beeps = count_sounds(17000, 15000);
    windows::grid_page(slot, 1, 2);  // the last page
    EXPECT_EQ(count_sounds(17000, 15000), beeps + 1);
    EXPECT_EQ(origin(slot), 14);
    EXPECT_EQ(cursor(slot), std::make_pair(15, 20));
    // The Ctrl paging keys move the cursor inside the view, which shows rows 14 to 19, to its last
    // and then its first row.
    windows::grid_move(slot, sc::ctrl_page_down, 0);
    EXPECT_EQ(cursor(slot), std::make_pair(19, 20));
    windows::grid_move(slot, sc::ctrl_page_up, 0);
    EXPECT_EQ(cursor(slot), std::make_pair(14, 20));
    windows::grid_page(slot, 0, 2);
    EXPECT_EQ(origin(slot), 11);
    EXPECT_EQ(cursor(slot), std::make_pair(11, 20));
}

TEST_F(Grid, LinkedWindowsTakeTheRowOrColumnTheirFlagsAsk) {
    const int main = make(10);
    const int labels = make(10);
    const int ruler = make(10);
    // The ruler gets a place of its own, so that its row 3 can be seen to stay when only its
    // column follows.
    windows::grid_sync(ruler, 3, 7);
    windows::slot_table[main].linked[0] = static_cast<int16_t>(labels);
    windows::slot_table[main].follow_row[0] = 1;
    windows::slot_table[main].linked[1] = static_cast<int16_t>(ruler);
    windows::slot_table[main].follow_column[1] = 1;
    windows::grid_sync(main, 6, 40);
    EXPECT_EQ(cursor(labels), std::make_pair(6, 0));
    EXPECT_EQ(cursor(ruler), std::make_pair(3, 40));
}

TEST_F(Grid, OverwriteTypingBackspaceAndTheLeftMargin) {
    const int slot = make(3);
    put(slot, 0, "Label             ab");
    key(8, sc::backspace);  // at column 18: nothing
    EXPECT_EQ(edit(slot), 0);
    EXPECT_EQ(row(slot, 0).substr(0, 21), "Label             ab ");

    key('X', 0);
    key('Y', 0);
    key(8, sc::backspace);
    key(0, sc::left);
    key(0, sc::left);  // stops at column 18
    key(0, sc::home);  // so does Home
    EXPECT_EQ(edit(slot), 1);
    EXPECT_EQ(row(slot, 0).substr(0, 21), "Label             X  ");
    EXPECT_EQ(cursor(slot), std::make_pair(0, 18));
}

TEST_F(Grid, InsertModeShiftsTheRowAndDropsItsLastCharacter) {
    const int slot = make(3);
    std::string full(250, '.');
    full.replace(0, 6, "Label ");
    full.back() = 'Z';
    put(slot, 1, full);
    key(13, sc::enter);
    key(0, sc::insert);
    key('a', 0);
    key('b', 0);
    EXPECT_EQ(edit(slot), 1);
    // The two typed characters push the row along: 18 kept, 2 new and 230 old make 250, and the
    // last two old ones, a dot and the Z, are lost.
    std::string expected = full.substr(0, 18) + "ab" + full.substr(18, 230);
    EXPECT_EQ(row(slot, 1), expected);
    EXPECT_EQ(expected.back(), '.');  // the Z fell off

    // Backspace in insert mode pulls the rest left; Del takes the character under the cursor.
    key(13, sc::enter);
    key(0, sc::insert);
    key(0, sc::right);
    key(0, sc::right);
    key(8, sc::backspace);
    key(0, sc::del);
    edit(slot);
    // From column 20, Backspace removes the b at 19 and Del the dot that moved there. Two
    // characters fewer leave 18 + 1 + 229 and two blanks at the end.
    EXPECT_EQ(row(slot, 1), full.substr(0, 18) + "a" + full.substr(19, 229) + "  ");
}

// Tab may land on the last column itself; only past it does it go on to the next row.
TEST_F(Grid, TabLandsOnTheLastColumnAndGoesOnFromThere) {
    const int slot = make(3);
    for (int i = 0; i < 28; ++i) key(9, sc::tab);  // 242
    // Tab goes 8 columns at a time: from 242 the next stop would be 250, one too far, while from
    // 241 it is 249 exactly.
    key(0, sc::left);                              // 241
    key(9, sc::tab);                               // 249, the last column
    edit(slot);
    EXPECT_EQ(cursor(slot), std::make_pair(0, 249));
    for (int i = 0; i < 28; ++i) key(9, sc::tab);
    key(0, sc::left);
    key(9, sc::tab);
    key(9, sc::tab);  // past it
    edit(slot);
    EXPECT_EQ(cursor(slot), std::make_pair(1, 18));
}

TEST_F(Grid, EnterAndTabGoToColumn18OfTheNextRow) {
    const int slot = make(3);
    for (int i = 0; i < 28; ++i) key(9, sc::tab);  // 18 + 8 * 28 = 242
    edit(slot);
    EXPECT_EQ(cursor(slot), std::make_pair(0, 242));
    for (int i = 0; i < 28; ++i) key(9, sc::tab);
    for (int i = 0; i < 3; ++i) key(0, sc::right);  // column 245; 253 is past the end
    key(9, sc::tab);
    edit(slot);
    EXPECT_EQ(cursor(slot), std::make_pair(1, 18));
    // This run starts from row 0 again: two Enters reach row 2, the last, and the third stays
    // there.
    key(13, sc::enter);
    key(13, sc::enter);
    key(13, sc::enter);  // not past the last row
    edit(slot);
    EXPECT_EQ(cursor(slot), std::make_pair(2, 18));
}

TEST_F(Grid, AltPPrintsWithTheHeadingAndShowsTheHelpLineAgain) {
    const int slot = make(3);
    // Character 0 with scan 25 is Alt-P. Printing changes no text, so the run's result is 0.
    key(0, 25);
    EXPECT_EQ(edit(slot), 0);
    ASSERT_EQ(print_calls.size(), 1u);
    EXPECT_EQ(print_calls[0], std::to_string(slot) + ":Heading");
    const std::string help = windows::grid_edit_help;
    EXPECT_EQ(status_text().substr(1, help.size()), help);
}

}  // namespace
