// The forms manager's commands on one form or the whole list: the form viewer's scrolling keys,
// editing and viewing categories, printing the list (with the PostScript add-on around it) and
// reorganizing a form on disk into the catalogue.
#include <utility>

#include "platform/dos_path.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "screen/screen.h"
#include "suite/catalogue/list_rows.h"
#include "suite/catalogue/list_window.h"
#include "suite/manager/categories_screen.h"
#include "suite/manager/form_viewer.h"
#include "suite/manager/forms_manager.h"
#include "suite/manager/print_list.h"
#include "suite/setup/settings_file.h"
#include "tests/suite/catalogue/fixture.h"
#include "tests/suite/screen_snapshot.h"

using namespace screen;
using namespace catalogue;
using namespace manager;

namespace {

class FormCommandsTest : public CatalogueTest {
protected:
    FormCommandsTest() {
        screen_init();
        pt::on_key_read([this] { shots.push_back(screen_snapshot()); });
    }
    ~FormCommandsTest() override { pt::on_key_read(nullptr); }

    // A catalogued entry as the forms list holds it.
    static FormEntry entry(const char* name, uint8_t status = status_both) {
        FormEntry e;
        e.status = status;
        std::strncpy(e.name, name, 8);
        return e;
    }

    std::vector<Snapshot> shots;
};

// The viewer's first text row and column on the screen (window at row 1, column 1).
constexpr int text_row = 2, text_column = 2;

std::string numbered_lines(int n, std::size_t long_line_length = 0) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        std::string line = "LINE " + std::to_string(100 + i).substr(1);
        if (i == 3 && long_line_length > 0) line.resize(long_line_length, 'x');
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

TEST(FormTextLines, LineFeedsEndLinesAndLongLinesContinue) {
    const std::string x254(254, 'x');
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\n\n", {"", ""}},
        {x254 + "\n", {x254}},
        {x254 + "yz\nw\n", {x254, "yz", "w"}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(form_text_lines(text), lines) << text.size();
}

TEST_F(FormCommandsTest, ViewerScrollsByLinePageAndEndsAndShiftsSideways) {
    write("LONG.FRM", numbered_lines(30, 100));
    const std::string before = pt::screen_row_text(text_row);
    // Each key's effect shows at the next key read: the first line and first column shown.
    const struct {
        int key;
        int top;     // first line number shown after the key
        int offset;  // first column shown
    } steps[] = {
        {key_down, 2, 0},      {key_up, 1, 0},         {key_up, 1, 0},        {key_page_down, 11, 0},
        {key_down, 11, 0},     {key_ctrl_home, 1, 0},  {key_ctrl_end, 11, 0}, {key_page_up, 1, 0},
        {key_right, 1, 1},     {key_end, 1, 24},       {key_right, 1, 24},    {key_left, 1, 23},
        {key_home, 1, 0},      {key_left, 1, 0},
    };
    for (const auto& s : steps) push_keys({s.key});
    push_keys({key_esc});
    view_form("C:\\FORMS", "long    ");
    ASSERT_EQ(shots.size(), std::size(steps) + 1);
    const Snapshot& first = shots[0];
    EXPECT_EQ(first.ch(1, 1), 0xC9) << "double frame";
    EXPECT_EQ(first.attr(text_row, text_column), screen_colour(2));
    EXPECT_EQ(first.text(text_row, text_column, 76), "LINE 01" + std::string(69, ' '));
    EXPECT_EQ(first.text(24, 0, 80),
              " Use the arrow keys to scroll form...                                ESC=Exit   ");
    EXPECT_EQ(first.attr(24, 0), 0x1B);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Snapshot& s = shots[i + 1];
        for (int r = 0; r < 20; ++r) {
            std::string line = "LINE " + std::to_string(100 + steps[i].top + r).substr(1);
            if (steps[i].top + r == 3) line.resize(100, 'x');
            std::string shown(76, ' ');
            if (static_cast<std::size_t>(steps[i].offset) < line.size())
                shown.replace(0, std::min<std::size_t>(76, line.size() - steps[i].offset),
                              line.substr(steps[i].offset, 76));
            ASSERT_EQ(s.text(text_row + r, text_column, 76), shown) << "step " << i << ", row " << r;
        }
    }
    // The window and the key legend are gone again.
    EXPECT_EQ(pt::screen_row_text(text_row), before);
}

TEST_F(FormCommandsTest, AShortFormDoesNotScrollAndAMissingOneShowsNothing) {
    write("FIVE.FRM", numbered_lines(5));
    push_keys({key_down, key_page_down, key_ctrl_end, key_right, key_end, key_esc});
    view_form("C:\\FORMS\\", "FIVE");
    ASSERT_EQ(shots.size(), 6u);
    for (const Snapshot& s : shots) {
        EXPECT_EQ(s.text(text_row, text_column, 8), "LINE 01 ");
        EXPECT_EQ(s.text(text_row + 4, text_column, 8), "LINE 05 ");
        EXPECT_EQ(s.text(text_row + 5, text_column, 8), std::string(8, ' '));
    }
    shots.clear();
    write("EMPTY.FRM", "");
    view_form("C:\\FORMS\\", "NOSUCH");
    view_form("C:\\FORMS\\", "EMPTY");
    EXPECT_TRUE(shots.empty()) << "no key was read";
}

TEST_F(FormCommandsTest, EditingOneCategoryLeavesEveryOtherByteOfTheCatalogue) {
    // Q's categories: distinct texts, one with bytes after its NUL, one of the full ten characters.
    std::string q = record_bytes({"Q", 2});
    const char* texts[10] = {"FIRST", "SECOND", "", "FOURTH", "FIFTH", "SIXTH", "SEVENTH", "EIGHTH", "NINTH",
                             "TENTENTENT"};
    for (int i = 0; i < 10; ++i) {
        std::string slot(11, '\0');
        slot.replace(0, std::strlen(texts[i]), texts[i]);
        q.replace(record_categories_at + 11 * i, 11, slot);
    }
    q.replace(record_categories_at + 11 * 4 + 7, 3, "zzz");  // after FIFTH's NUL
    q[record_fields_at + 5] = 7;
    const std::string p = record_bytes({"P"}), r = record_bytes({"R"});
    write("QUILLPAD.DAT", p + q + r);

    FormEntry e = entry("Q");
    // Up on the first field stays; Down twice reaches category 3; Esc there saves what was typed.
    push_keys({key_up, key_down, key_down});
    pt::keys_push_text("NEW");
    push_keys({key_esc});
    EXPECT_EQ(edit_categories(dir, e), CategoriesResult::saved);
    std::string expected = q;
    expected.replace(record_categories_at + 22, 11, std::string("NEW       ") + '\0');
    EXPECT_EQ(read("QUILLPAD.DAT"), p + expected + r);
    EXPECT_STREQ(e.category, "FIRST");

    // The window at row 1, column 59: the name, the divider over the frame, the categories.
    const Snapshot& s = shots[0];
    EXPECT_EQ(s.text(2, 61, 8), "Q       ");
    EXPECT_EQ(s.text(3, 59, 12), "\xC3" + std::string(10, '\xC4') + "\xB4");
    EXPECT_EQ(s.text(4, 60, 10), "FIRST     ");
    EXPECT_EQ(s.text(13, 60, 10), "TENTENTENT");
    EXPECT_EQ(s.text(24, 0, 80),
              " ALT+H=Help     Type in user defined category (10 chars. Max.)       ESC=Exit   ");

    // Category 1 edited, Enter to the next field, and Down past the last field, which stays the
    // last: the text typed there is saved by the Esc that ends the editing.
    shots.clear();
    push_keys({key_home});
    pt::keys_push_text("ABC");
    push_keys({key_enter});
    for (int i = 0; i < 12; ++i) push_keys({key_down});
    push_keys({key_home});
    pt::keys_push_text("KEPT");
    push_keys({key_esc});
    EXPECT_EQ(edit_categories(dir, e), CategoriesResult::saved);
    EXPECT_STREQ(e.category, "ABCST   ");
    const std::string after = read("QUILLPAD.DAT");
    expected.replace(record_categories_at, 11, std::string("ABCST     ") + '\0');
    expected.replace(record_categories_at + 99, 11, std::string("KEPTENTENT") + '\0');
    EXPECT_EQ(after, p + expected + r);
    // Esc with nothing typed writes the same bytes again.
    push_keys({key_esc});
    EXPECT_EQ(edit_categories(dir, e), CategoriesResult::saved);
    EXPECT_EQ(read("QUILLPAD.DAT"), after);
}

TEST_F(FormCommandsTest, CategoriesOfFormsOutsideTheCatalogueAreNotEdited) {
    write("QUILLPAD.DAT", records({{"P"}}));
    FormEntry disk_only = entry("D", status_disk_only), unknown = entry("X");
    EXPECT_EQ(edit_categories(dir, disk_only), CategoriesResult::not_saved);
    EXPECT_EQ(edit_categories(dir, unknown), CategoriesResult::not_saved);
    EXPECT_TRUE(shots.empty()) << "no key was read";
    EXPECT_EQ(read("QUILLPAD.DAT"), records({{"P"}}));
}

TEST_F(FormCommandsTest, CategoriesViewShowsCataloguedFormsOnly) {
    write("QUILLPAD.DAT", records({{"P", 5, "PCAT"}, {"Q", 5, "QCAT"}}));
    const std::string row2 = pt::screen_row_text(2);
    CategoriesView view;
    categories_view_start(view, dir);
    categories_view_show(view, entry("Q"));
    EXPECT_EQ(pt::screen_text(2, 61, 8), "Q       ");
    EXPECT_EQ(pt::screen_text(3, 59, 12), "\xC3" + std::string(10, '\xC4') + "\xB4");
    EXPECT_EQ(pt::screen_text(4, 60, 10), "QCAT      ");
    EXPECT_EQ(pt::screen_text(5, 60, 10), std::string(10, ' '));
    categories_view_clear(view);
    EXPECT_EQ(pt::screen_row_text(2), row2);
    categories_view_show(view, entry("P", status_disk_only));
    categories_view_show(view, entry("Z"));
    EXPECT_EQ(pt::screen_row_text(2), row2);
    categories_view_show(view, entry("p", status_catalogue_only));
    EXPECT_EQ(pt::screen_text(4, 60, 10), "PCAT      ");
    categories_view_end(view);
    EXPECT_EQ(pt::screen_row_text(2), row2);

    // Without a catalogue there is nothing to show and nothing to say; an index that cannot be made
    // for a catalogue that exists is reported.
    CategoriesView none;
    categories_view_start(none, "C:\\");
    categories_view_show(none, entry("P"));
    categories_view_end(none);
    EXPECT_TRUE(shots.empty());
    pt::memory_refuse(1);
    push_keys({'x'});
    categories_view_start(none, dir);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].text(24, 0, 72),
              " Not enough memory to perform this function... Press any key to continue");
    categories_view_end(none);
}

TEST(PrintableRow, BoxCharactersTickAndHalfBecomePlain) {
    EXPECT_EQ(printable_row("\xFB\xB3\xC4\xC5\xC2\xC1 8\xABx11 \xDF"), " |-+++ 8+x11 \xDF");
}

TEST_F(FormCommandsTest, PrintListSendsTheRowsWithAFormFeedAfterEvery56LinesAndAtTheEnd) {
    write("QUILLPAD.DAT", records({{"P", 1}}));
    write("P.FRM", "12345");
    const std::time_t first_december = local(1994, 12, 1);
    for (int i = 0; i < 60; ++i) write("D" + std::to_string(100 + i).substr(1) + ".FRM", "1", first_december);
    ListSettings settings;
    settings.directory = dir;
    FormList list;
    forms_load(settings, list);
    list_build_rows(list, settings);

    const std::string rule = "--+--------+-----+---+---+-----+--------+--------+------";
    const std::string titles = "  | Name   |Page |CPI|LPI|ATMDP|Created |Changed |Size  ";
    std::vector<std::string> lines = {"Forms on Disk (.FRM) and in Organizer (.DAT) File       ", rule, titles, rule,
                                      "  |       P|8+x11|10 |6  |     |12/01/94|12/24/94|5     ", rule,
                                      std::string(56, ' '),
                                      "Forms on Disk (.FRM) and not in Organizer (.DAT) File   ", rule, titles, rule};
    for (int i = 0; i < 60; ++i)
        lines.push_back("  |D" + std::to_string(100 + i).substr(1) + "     |     |0  |0  |     |        |12/01/94|1     ");
    lines.push_back(rule);
    lines.push_back(std::string(56, ' '));
    ASSERT_EQ(lines.size(), 73u);
    std::string expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expected += lines[i] + "\n\r";
        if (i + 1 == 56) expected += "\f";
    }
    expected += "\f";

    print_list(list, dir);
    platform::printer_close();
    EXPECT_EQ(env.printed(), expected);
    forms_release(list);
}

TEST_F(FormCommandsTest, PostScriptAddOnIsLoadedAroundPrintingWhenTheSettingsAskForIt) {
    write("P.FRM", "1");
    ListSettings settings;
    settings.directory = dir;
    FormList list;
    forms_load(settings, list);
    list_build_rows(list, settings);

    std::vector<std::string> runs;
    int missing = 0;  // presence tests that find no qpps.com before it is "inserted"
    launcher::ProgramRunner runner;
    runner.exists = [&](const std::string& name) {
        runs.push_back("exists " + name);
        return missing-- <= 0;
    };
    runner.run = [&](const std::string& name, const std::vector<std::string>& args) {
        std::string r = name;
        for (const auto& a : args) r += " [" + a + "]";
        r += " printed " + std::to_string(env.printed().size());
        runs.push_back(r);
        platform::printer_close();
        return 0;
    };

    // Without QP3.SYS nothing is run.
    print_list(list, dir, runner);
    EXPECT_TRUE(runs.empty());

    setup::Settings on = setup::settings_defaults();
    ASSERT_FALSE(on.postscript_text.empty());
    ASSERT_EQ(setup::settings_write(on), 0);
    put_text(10, 10, "the list", 0x1F);
    const std::string screen_before = pt::screen_dump();
    platform::printer_close();
    const std::size_t printed_before = env.printed().size();
    // The program disk is asked for once before loading; a key after the unload.
    missing = 1;
    push_keys({'x', 'x'});
    print_list(list, dir, runner);
    platform::printer_close();
    const std::size_t printed_after = env.printed().size();
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], "exists QPPS.COM");
    EXPECT_EQ(runs[2], "qpps.com [" + on.postscript_text + "] printed " + std::to_string(printed_before));
    EXPECT_EQ(runs[4], "qpps.com [-u] printed " + std::to_string(printed_after));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].text(22, 3, 45), "Insert the Following Diskette in the Program ");
    EXPECT_EQ(shots[0].text(22, 48, 24), "Relay Depot PROGRAM DISK");
    EXPECT_EQ(shots[0].text(23, 3, 30), "Press any key to continue ....");
    EXPECT_EQ(shots[1].text(24, 0, 30), " Press any key to continue ...");
    EXPECT_EQ(pt::screen_dump(), screen_before) << "the screen is put back";

    // Esc at the program-disk prompt: printed without the add-on, and nothing to unload.
    runs.clear();
    missing = 1;
    push_keys({key_esc});
    print_list(list, dir, runner);
    EXPECT_EQ(runs, std::vector<std::string>{"exists QPPS.COM"});
    forms_release(list);
}

TEST_F(FormCommandsTest, ReorganizeMovesAFormOnDiskOnlyIntoTheFirstGroup) {
    platform::change_directory("C:\\FORMS");
    write("QUILLPAD.DAT", records({{"A"}}));
    write("A.FRM", "a\n");
    write("X.FRM", "one\ntwo\n");
    // Page 1, Reorganize, Down to X, Enter; then Reorganize on A, which is refused.
    push_keys({key_f10, key_f8, key_down, key_enter, key_f8, key_enter, 'x', key_esc, key_enter});
    EXPECT_EQ(forms_manager(), 0);
    const std::string cat = read("QUILLPAD.DAT");
    ASSERT_EQ(cat.size(), 2 * record_size);
    EXPECT_EQ(cat.substr(799, 9), std::string("X       ") + '\0');
    EXPECT_EQ(record_int16(reinterpret_cast<const uint8_t*>(cat.data()) + 799, record_lines_at), 2);
    // After the first reorganize, the list shows A and X in the group of forms in catalogue and on
    // disk, and no group of forms on disk only.
    const Snapshot& s = shots[4];
    EXPECT_EQ(s.text(2, 1, 56), "Forms on Disk (.FRM) and in Organizer (.DAT) File       ");
    EXPECT_EQ(s.text(6, 4, 8), "       A");
    EXPECT_EQ(s.text(7, 4, 8), "X       ");
    EXPECT_NE(s.text(10, 1, 20), "Forms on Disk (.FRM)");
    const std::string refusal = "Form already exists in quillpad.dat. 'A       ' ...Press any key to continue";
    bool refused = false;
    for (const Snapshot& shot : shots) refused |= shot.text(24, 0, static_cast<int>(refusal.size())) == refusal;
    EXPECT_TRUE(refused);
}

// A record whose 9-byte name has no NUL (KEEPKEEPX) is a form of its own, with no files: no command
// on its row reaches the record or the files of KEEPKEEP, the form of its first 8 characters.
TEST_F(FormCommandsTest, ANameWithoutItsNulIsItsOwnFormForEveryCommand) {
    platform::change_directory("C:\\FORMS");
    const std::string keep = record_bytes({"KEEPKEEP", 5, "KEEPCAT"});
    const std::string unterminated = record_bytes({"KEEPKEEPX", 5, "XCAT"});
    ASSERT_EQ(unterminated.substr(0, 9), "KEEPKEEPX");
    write("QUILLPAD.DAT", keep + unterminated);
    write("KEEPKEEP.FRM", "the text of KEEPKEEP\n");
    write("KEEPKEEP.TAB", "tabs");
    // Each browse: Ctrl+Home, then Down to the row of KEEPKEEPX (the only form in catalogue only).
    // Delete (tag it, F1, delete all); View Form; Update Categories with Esc; Load Form & Edit.
    push_keys({key_f4, key_ctrl_home, key_down, key_enter, key_f1, '2', key_enter});
    push_keys({key_f8, key_ctrl_home, key_down, key_enter, key_esc});
    push_keys({key_f10, key_f5, key_ctrl_home, key_down, key_enter, key_home});
    pt::keys_push_text("NEW");
    push_keys({key_esc, key_esc, key_f10});
    push_keys({key_f1, key_ctrl_home, key_down, key_enter});
    push_keys({key_esc, key_enter});
    EXPECT_EQ(forms_manager(), 0) << "nothing was handed to the designer";

    bool row_shown = false, text_shown = false;
    for (const Snapshot& s : shots) {
        row_shown |= s.text(13, 1, 56).find("KEEPKEEP") != std::string::npos &&
                     s.text(9, 1, 20) == "Forms in Organizer (";
        for (int r = 1; r < 24; ++r) text_shown |= s.text(r, 0, 80).find("the text of") != std::string::npos;
    }
    EXPECT_TRUE(row_shown) << "listed as a form in catalogue only";
    EXPECT_FALSE(text_shown) << "View Form showed another form's text";
    EXPECT_EQ(read("KEEPKEEP.FRM"), "the text of KEEPKEEP\n");
    EXPECT_EQ(read("KEEPKEEP.TAB"), "tabs");
    std::string edited = unterminated;
    edited.replace(record_categories_at, 11, std::string("NEWT      ") + '\0');
    EXPECT_EQ(read("QUILLPAD.DAT"), keep + edited);
    EXPECT_FALSE(exists("QPTRN.$$$") && read("QPTRN.$$$").find("KEEPKEEP\r") != std::string::npos);
}
