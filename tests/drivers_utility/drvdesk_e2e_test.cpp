// drvdesk end to end: the real program in tmux, in a scratch directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/drivers_utility/five_printers.h"
#include "tests/drivers_utility/printer_fixture.h"
#include "tests/harness/lock_holder.h"
#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace fs = std::filesystem;

namespace {

// The program is run from the suite directory by its full name, because start() gives it the
// scratch directory as its working directory.
const std::string drvdesk = std::string(QP_SUITE_DIR) + "/drvdesk";
// The two arrows are three UTF-8 bytes each but one cell each, so this is 82 bytes long and fills
// the 78 cells that the menu test reads from row 24.
const std::string help_line =
    "[\xE2\x86\x91][\xE2\x86\x93]:Move Menu-Bar             [Enter]:Select Menu Item"
    "           [Esc]:Exit";

// Each test gets its own scratch directory and puts its files there before it calls start(). The
// session lives in the fixture, and the tests work on it through the reference start() returns.
// Keys are handled by another process, so a test waits for the text a key brings up before it
// sends the next one or reads single cells.
class DrvdeskE2e : public ::testing::Test {
protected:
    // GTEST_SKIP and ASSERT return from this function alone, so a derived SetUp goes on after
    // calling it and has to look at IsSkipped() itself.
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        // With an empty path, dir_ / name would be a relative name, and the files would land in
        // the directory the tests are run from.
        ASSERT_FALSE(dir_.empty());
    }
    // The session is destroyed here, while the scratch directory still exists. The member order
    // below would give the same sequence.
    void TearDown() override { session_.reset(); }

    // Starts drvdesk with the arguments. With keep_screen the terminal's alternate screen is turned
    // off, so what the program printed before it ended can be read afterwards (the pane stays
    // when the program ends). A shell command `then` runs after it.
    harness::TmuxSession& start(const std::string& args, bool keep_screen = false, const std::string& then = "") {
        harness::RunOptions options;
        options.directory = dir_.string();
        // Points the program at a configuration file that no test creates, so a configuration on
        // the machine running the tests cannot change the results.
        options.environment = {{"QUILLPAD_CONFIG", (dir_ / "no-such.conf").string()}};
        options.alternate_screen = !keep_screen;
        std::string command = drvdesk + (args.empty() ? "" : " " + args);
        // A semicolon runs the second command whatever status drvdesk ends with, and leaves that
        // status in $? for it.
        if (!then.empty()) command += "; " + then;
        // A second start() in one test destroys the earlier session first. References from the
        // earlier call must not be used after that, which is why the restart tests keep their
        // first run in a block of its own.
        session_.emplace(command, options);
        return *session_;
    }

    // Contents for quillpad.sys. The list holds 13 bytes, so size 13 keeps them all, 12 drops the
    // last one, and a larger size would add zero bytes. It is written as a list of characters
    // because a plain string literal would end at its first zero byte.
    static std::string sys_bytes(std::size_t size) {
        std::string b = {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        b.resize(size);
        return b;
    }
    // The order of these three matters: dir_ refers to the path inside scratch_, so scratch_ has
    // to be built first, and session_ comes last so that it is destroyed before the directory.
    harness::ScratchDir scratch_{"drvdesk-e2e"};
    const fs::path& dir_ = scratch_.path();
    std::optional<harness::TmuxSession> session_;
};

TEST_F(DrvdeskE2e, WithoutQuillpadSysItAsksTheColourQuestion) {
    auto& s = start("");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for_text("Do you have a Color monitor? <Y/N> :")) << s.dump();
    s.send_text("y");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
    // Answering the question and leaving the menu at once writes no quillpad.sys, so the answer is
    // not kept in that file by this path.
    EXPECT_FALSE(scratch_.find("quillpad.sys").has_value());
}

// Run from a shell, the colour question stays on the shell's screen after the program ended, on a
// line of its own.
TEST_F(DrvdeskE2e, TheColourQuestionEndsItsLineWhenTheProgramLeaves) {
    // The echo shows drvdesk's exit status on the line where the shell's output continues. The
    // sleep keeps the shell, and with it the screen, alive long enough to be read.
    auto& s = start("", false, "echo \"status $?\"; sleep 10");
    ASSERT_TRUE(s.wait_for_text_at(1, "Do you have a Color monitor? <Y/N> :")) << s.dump();
    s.send_text("y");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("status 0")) << s.dump();
    // rfind with position 0 tests that the row begins with the question, so whatever follows it on
    // the row does not matter. If the program left without ending the line, "status 0" would stand
    // behind the question on row 1 and not alone on row 2.
    EXPECT_EQ(s.row(1).rfind("Do you have a Color monitor? <Y/N> :", 0), 0u) << s.dump();
    EXPECT_EQ(s.row(2), "status 0") << s.dump();
}

TEST_F(DrvdeskE2e, WithQuillpadSysItStartsInTheMainMenu) {
    scratch_.write("quillpad.sys", sys_bytes(13));
    auto& s = start("");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    EXPECT_EQ(s.dump().find("Color monitor"), std::string::npos) << s.dump();
    // Frame one cell around the interior of 9 rows x 32 columns at (8, 22).
    EXPECT_EQ(s.text_at(7, 21, 1), "\xE2\x95\x94") << s.dump();
    // The right edge is column 22 + 32 = 54 and the bottom edge row 8 + 9 = 17, one cell past the
    // interior on each side.
    EXPECT_EQ(s.text_at(7, 54, 1), "\xE2\x95\x97") << s.dump();
    EXPECT_EQ(s.text_at(17, 21, 1), "\xE2\x95\x9A") << s.dump();
    const char* items[] = {" [F1]  Limit Printers List", " [F2]  Available Features ",
                           " [F3]  Change Driver      ", " [F4]  Change Escape Codes",
                           " [F5]  Redefine Characters", " [F6]  Copy a Printer     ",
                           " [F7]  Delete Printer     ", " [F8]  Transfer Drivers   "};
    // The title takes the first interior row, 8, so the items run from row 9 for F1 to row 16 for
    // F8, the last interior row.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.text_at(9 + i, 22, 26), items[i]) << s.dump();
    EXPECT_EQ(s.text_at(24, 1, 78), help_line) << s.dump();

    // The bar: blue on white on item 1; Down moves it to item 2.
    harness::CellStyle bar = s.cell_style(9, 30);
    EXPECT_EQ(bar.bg, harness::ansi_colour(7));
    EXPECT_EQ(bar.fg, harness::ansi_colour(1));
    s.send_keys({"Down"});
    // The redraw follows the key at some later moment, so the new bar is polled for. Once it is
    // there, item 1 must have lost its white background, which shows that the bar moved and was
    // not drawn twice.
    ASSERT_TRUE(harness::wait_until([&] { return s.cell_style(10, 30).bg == harness::ansi_colour(7); }))
        << s.dump();
    EXPECT_EQ(s.cell_style(9, 30).bg, harness::ansi_colour(1));

    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

TEST_F(DrvdeskE2e, IllegalOptionEndsWithStatus1) {
    // The message is printed before any menu appears and the program ends at once, so the screen
    // has to be kept for it to be read.
    auto& s = start("-x", true);
    EXPECT_TRUE(s.wait_for_text_at(0, "Error - Illegal option - x")) << s.dump();
    EXPECT_EQ(s.dump().find("DriverDesk Menu"), std::string::npos) << s.dump();
    EXPECT_EQ(s.wait_for_exit(), 1);
}

TEST_F(DrvdeskE2e, OptionDCreatesAnEmptyDebugFile) {
    scratch_.write("quillpad.sys", sys_bytes(13));
    auto& s = start("/d");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    // The file is looked for as soon as the menu is up, so it must be created during the start and
    // not at the first output to it.
    auto debug = scratch_.find("errfil.dat");
    ASSERT_TRUE(debug.has_value());
    EXPECT_EQ(fs::file_size(*debug), 0u);
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

TEST_F(DrvdeskE2e, AShortQuillpadSysIsDeletedAtTheFirstReturnToTheMenu) {
    // One byte short of the 13 that are accepted: the program asks the colour question as if there
    // were no file, but leaves the file in place until a menu item has been run.
    scratch_.write("quillpad.sys", sys_bytes(12));
    auto& s = start("");
    ASSERT_TRUE(s.wait_for_text("Do you have a Color monitor? <Y/N> :")) << s.dump();
    s.send_text("n");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    EXPECT_TRUE(scratch_.find("quillpad.sys").has_value());
    s.send_keys({"F1"});  // no printer files: a message, then back to the menu
    ASSERT_TRUE(s.wait_for_text("Cannot open  Quillpad.tbl  file")) << s.dump();
    s.send_keys({"Enter"});
    // Polled, because the deletion happens some time after the key that dismisses the message.
    EXPECT_TRUE(harness::wait_until([&] { return !scratch_.find("quillpad.sys").has_value(); }));
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

// The features and Change Printer Driver screens on the fixture printer files: both drawn at
// their rows and columns (screen = main window + 2 rows, + 1 column), an edit on each saved, and
// shown again after a restart.
TEST_F(DrvdeskE2e, EditsOnBothFieldScreensAreSavedAndShownAfterARestart) {
    scratch_.write("quillpad.sys", sys_bytes(13));  // current printer 2
    fixture::write(dir_);
    const std::string vertical = "\xE2\x95\x91";  // the double-line side of a box
    {
        // The block ends the life of this reference before start() is called again below and
        // replaces the session.
        auto& s = start("");
        ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
        s.send_keys({"F2"});
        ASSERT_TRUE(s.wait_for_text_at(6, 24, "Available  Features  Information")) << s.dump();
        ASSERT_TRUE(s.wait_for_text_at(3, 25, "Fixture Dot Matrix")) << s.dump();
        EXPECT_EQ(s.text_at(6, 22, 1), vertical) << s.dump();
        EXPECT_EQ(s.text_at(13, 5, 15), "1. Normal     .") << s.dump();
        EXPECT_EQ(s.text_at(13, 35, 19), "DRAFT      ( NO  ) ") << s.dump();
        EXPECT_EQ(s.text_at(17, 54, 21), "      6  ( NO  )     ") << s.dump();
        EXPECT_EQ(s.text_at(24, 1, 15), "[PgUp]:Previous") << s.dump();

        // The first Enter turns the display into an editor, shown by the other help line. The
        // second opens the field under the cursor, here the first attribute name.
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text_at(24, 1, "To Move:Use Cursor Keys")) << s.dump();
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text_at(24, 0, " Type Attribute Name : ")) << s.dump();
        s.send_text("Italic");
        s.send_keys({"Enter"});
        // The name field begins at column 8, behind the "1. " that starts at column 5.
        ASSERT_TRUE(s.wait_for_text_at(13, 8, "Italic     .")) << s.dump();
        s.send_keys({"Tab", "Enter"});
        // Column 48 is where the NO of a row's first switch begins: 35 for the start of "DRAFT"
        // plus 13 cells. Row 14 is the switch one row below the DRAFT one.
        ASSERT_TRUE(s.wait_for_text_at(14, 48, "YES")) << s.dump();
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text_at(24, 0, " Save this printer table ? <Y/N> : ")) << s.dump();
        s.send_text("y");
        ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();

        s.send_keys({"F3"});
        ASSERT_TRUE(s.wait_for_text("Available Printers")) << s.dump();
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text_at(5, 3, "    Change Printer Driver Screen    ")) << s.dump();
        EXPECT_EQ(s.text_at(9, 3, 36), "   WIDTH [ 206  ]   HEIGHT [ 207  ] ") << s.dump();
        EXPECT_EQ(s.text_at(16, 3, 36), "  BAUD   [ 2400 ]  STOP Bits [ 1 ]  ") << s.dump();
        EXPECT_EQ(s.text_at(6, 42, 35), " PORTRAIT  DRAFT [ 13] FINAL [ 14] ") << s.dump();
        EXPECT_EQ(s.text_at(21, 42, 35), "                   VERT   [ 221  ] ") << s.dump();
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text_at(24, 0, " Type in new value (0 - 32727) : 206")) << s.dump();
        // The typed digits replace the 206 offered in the prompt and are not added behind it, as
        // the 1360 shown after the restart confirms.
        s.send_text("1360");
        s.send_keys({"Enter"});
        // The help line of the editor is back once the value is taken. Waiting for it makes sure
        // that the Escape leaves the screen and not the prompt.
        ASSERT_TRUE(s.wait_for_text_at(24, 1, "To Move:Use Cursor Keys")) << s.dump();
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text_at(24, 0, " Save these Printer Controls ? <Y/N> : ")) << s.dump();
        s.send_text("y");
        ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
        s.send_keys({"Escape"});
        EXPECT_EQ(s.wait_for_exit(), 0);
    }
    // The same bytes that fixture::write put in the directory, made again to compare with what the
    // program saved.
    const fixture::PrinterFiles before = fixture::printer_files();
    const std::string table = scratch_.read("quillpad.tbl").value_or("");
    const std::string controls = scratch_.read("quillpad.cfg").value_or("");
    // Records are 129 bytes long, so printer 2's begins at offset 129. The two edits may change
    // byte 160 and bytes 162 to 168. The lists are compared as a whole, so a change in any other
    // byte or record fails too.
    std::vector<std::size_t> table_changes = {129 + 31};
    for (std::size_t i = 129 + 33; i <= 129 + 39; ++i) table_changes.push_back(i);
    EXPECT_EQ(fixture::differences(before.table, {table.begin(), table.end()}), table_changes);
    // The width is a two-byte word. 206 is 00CE in hex and 1360 is 0550, so both of its bytes
    // differ; a new value below 256 would have changed just one of them.
    const std::size_t width = fixture::head_offset(2) + 12;
    EXPECT_EQ(fixture::differences(before.controls, {controls.begin(), controls.end()}),
              (std::vector<std::size_t>{width, width + 1}));
    EXPECT_TRUE(scratch_.find("tbl.bak").has_value());
    EXPECT_TRUE(scratch_.find("cfg.bak").has_value());

    // A new process has nothing but the files to go by, so the values it shows must have been
    // saved.
    auto& s = start("");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"F2"});
    ASSERT_TRUE(s.wait_for_text_at(13, 8, "Italic     .")) << s.dump();
    EXPECT_EQ(s.text_at(14, 48, 3), "YES") << s.dump();
    // Nothing was edited in this run, so Escape goes straight back to the menu without the
    // question about saving.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"F3"});
    ASSERT_TRUE(s.wait_for_text("Available Printers")) << s.dump();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(9, 3, "   WIDTH [ 1360 ]")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

// The escape codes editor and the redefinition lists on the printer files the suite ships: an
// edited code is saved and shown again after a restart, and the lists stand in the window at
// screen row 5, column 8.
TEST_F(DrvdeskE2e, AnEditedEscapeCodeIsShownAfterARestartAndTheRedefinitionListsStandInTheirColumns) {
    scratch_.write("quillpad.sys", sys_bytes(13));  // current printer 2
    for (const char* name : {"quillpad.tbl", "quillpad.cfg"}) {
        // The shipped files may be named in upper or lower case; the copies get lower-case names.
        // The ASSERT has to come before the optional is dereferenced.
        const auto shipped = harness::find_any_case(QP_SUITE_DIR, name);
        ASSERT_TRUE(shipped.has_value()) << "no " << name << " in " << QP_SUITE_DIR;
        scratch_.write(name, harness::read_file(*shipped));
    }
    {
        auto& s = start("");
        ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
        s.send_keys({"F4"});
        ASSERT_TRUE(s.wait_for_text("Available Printers")) << s.dump();
        s.send_keys({"Enter"});  // Generic 24-pin ESC/P2
        ASSERT_TRUE(s.wait_for_text_at(5, 8, "Initialize     |  27 '@' ")) << s.dump();
        EXPECT_EQ(s.text_at(6, 8, 25), "Reset          |  27 '@' ") << s.dump();
        EXPECT_EQ(s.text_at(24, 1, 78),
                  "To Move:Use Cursor Keys     Type:Edit     [Alt][P]:Print Codes      [Esc]:Exit")
            << s.dump();
        s.send_keys({"End"});
        // The typed blank falls on the one that already stood behind '@', so the row shows a
        // single blank between the tokens.
        s.send_text(" 18 \"x\"");  // End stops right after the last token
        ASSERT_TRUE(s.wait_for_text_at(5, 8, "Initialize     |  27 '@' 18 \"x\"")) << s.dump();
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text_at(24, 0, " Save these Escape Codes ? <Y/N> : ")) << s.dump();
        s.send_text("y");
        ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
        s.send_keys({"Escape"});
        EXPECT_EQ(s.wait_for_exit(), 0);
    }
    const std::string controls = scratch_.read("quillpad.cfg").value_or("");
    // The codes 27 '@' 18 'x' are stored as the bytes 1B 40 12 78 with their count, 4, in front.
    // The length 7 is given because the sequence begins with a zero byte, which would otherwise
    // end the string at once.
    EXPECT_NE(controls.find(std::string("\x00\x04\x1b@\x12x\x01", 7)), std::string::npos);
    EXPECT_TRUE(scratch_.find("cfg.bak").has_value());

    auto& s = start("");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"F4"});
    ASSERT_TRUE(s.wait_for_text("Available Printers")) << s.dump();
    s.send_keys({"Enter"});
    // The row is rebuilt from the stored bytes, so the x typed in double quotes comes back in
    // single ones.
    ASSERT_TRUE(s.wait_for_text_at(5, 8, "Initialize     |  27 '@' 18 'x' ")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();

    s.send_keys({"F5"});
    ASSERT_TRUE(s.wait_for_text("Available Printers")) << s.dump();
    // The list opens on printer 2, so two steps down reach the fourth.
    s.send_keys({"Down", "Down", "Enter"});  // Plain Text (No Codes)
    ASSERT_TRUE(s.wait_for_text_at(5, 8, "                  Regular  Characters")) << s.dump();
    const std::string heading = "  Old Char  #   #  New char    Old Char  #   #  New char  ";
    EXPECT_EQ(s.text_at(6, 8, 58), heading) << s.dump();
    // The screen character, its number, the printed one's number and the printed character.
    EXPECT_EQ(s.text_at(8, 8, 58),
              "     \xC3\xBC     129\xE2\x94\x82 117   u     \xE2\x95\x91"
              "     \xC3\xA9     130\xE2\x94\x82 101   e      ")
        << s.dump();
    EXPECT_EQ(s.text_at(12, 8, 58),
              "     \xE2\x94\x82     179\xE2\x94\x82 124   |     \xE2\x95\x91"
              "     \xE2\x94\xA4     180\xE2\x94\x82 43    +      ")
        << s.dump();
    EXPECT_EQ(s.text_at(24, 1, 78),
              "To View:Use Cursor Keys     [Enter]:Change     [ALT][P]:Print       [Esc]:Exit")
        << s.dump();
    s.send_keys({"PgDn", "PgDn"});  // half a view each: the bold list comes into view
    ASSERT_TRUE(s.wait_for_text_at(11, 8, "                    Bold  Characters")) << s.dump();
    EXPECT_EQ(s.text_at(12, 8, 58), heading) << s.dump();
    EXPECT_EQ(s.text_at(14, 8, 58),
              "     \xC3\xBC     129\xE2\x94\x82 117   u     \xE2\x95\x91"
              "     \xC3\xA9     130\xE2\x94\x82 101   e     \xE2\x95\x91")
        << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
    // Looking through the lists must leave the file as the first run saved it.
    EXPECT_EQ(scratch_.read("quillpad.cfg").value_or(""), controls);
}

// The five fixture printers in the scratch directory, and the bytes of a file there.
class DrvdeskPrintersE2e : public DrvdeskE2e {
protected:
    // The base SetUp may have skipped the test, which does not stop this function, so the check
    // keeps it from writing files for a test that will not run.
    void SetUp() override {
        DrvdeskE2e::SetUp();
        if (IsSkipped()) return;
        scratch_.write("quillpad.sys", sys_bytes(13));  // current printer 2
        scratch_.write("quillpad.tbl", text(five_printers::table()));
        scratch_.write("quillpad.cfg", text(five_printers::controls()));
    }
    static std::string text(const five_printers::Bytes& b) { return std::string(b.begin(), b.end()); }
    five_printers::Bytes bytes(const std::string& name) const {
        // A file that is not there reads as no bytes, so a comparison or a poll on its size simply
        // fails instead of stopping the test program.
        std::string s = scratch_.read(name).value_or("");
        return five_printers::Bytes(s.begin(), s.end());
    }
    // The list's row r (interior at screen row 10, column 23).
    static std::string list_row(harness::TmuxSession& s, int r) { return s.text_at(10 + r, 23, 33); }
};

TEST_F(DrvdeskPrintersE2e, DeletingTwoPrintersLeavesThreeInTheListAndTheFiles) {
    auto& s = start("");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"F7"});
    ASSERT_TRUE(s.wait_for_text("[Enter]:Tag Printer to DELETE")) << s.dump();
    // The list opens on printer 2; each Enter moves on to the printer after.
    s.send_keys({"Enter", "Down", "Enter"});
    // The star on printer 4 is the last change the keys make, so once it shows, the one on printer
    // 2 must be there already and needs no wait.
    ASSERT_TRUE(harness::wait_until([&] { return list_row(s, 4).substr(0, 3) == "*4."; })) << s.dump();
    EXPECT_EQ(list_row(s, 2).substr(0, 3), "*2.") << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Are you sure you want to DELETE tagged printers ? (Y/N)")) << s.dump();
    s.send_text("y");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    // The menu's title alone does not tell that the files are written, so the table is polled
    // until it has shrunk from five records to three, 387 bytes.
    ASSERT_TRUE(harness::wait_until([&] { return bytes("quillpad.tbl").size() == 3 * 129u; }));
    five_printers::expect_pair_of(bytes("quillpad.tbl"), bytes("quillpad.cfg"), {1, 3, 5});
    EXPECT_TRUE(scratch_.find("tbl.bak").has_value());

    // The list now holds the three printers left, and opens on printer 1.
    s.send_keys({"F7"});
    ASSERT_TRUE(s.wait_for_text("[Enter]:Tag Printer to DELETE")) << s.dump();
    const int left[] = {1, 3, 5};
    // The rows are numbered anew while the names stay: row 2 is listed as number 2 with the name
    // of the old printer 3.
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(list_row(s, r), five_printers::list_line(r, left[r - 1])) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

TEST_F(DrvdeskPrintersE2e, ACopiedPrinterIsFoundAtTheEndOfTheList) {
    auto& s = start("");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"F6"});
    ASSERT_TRUE(s.wait_for_text("[Enter]:Select Printer to COPY")) << s.dump();
    s.send_keys({"Down", "Enter"});  // printer 3
    ASSERT_TRUE(s.wait_for_text(" Type Name of NEW printer :")) << s.dump();
    s.send_text("Copy Of Three");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text(" 6. Copy Of Three")) << s.dump();
    // All 33 cells are compared: four for the number and 29 for the name with its padding.
    EXPECT_EQ(list_row(s, 6), " 6. Copy Of Three                ") << s.dump();
    // The list comes up again after a copy so that another can be made; Escape is what ends it.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
    const five_printers::Bytes tbl = bytes("quillpad.tbl");
    ASSERT_EQ(tbl.size(), 6 * 129u);
    // The copy is the sixth record, from offset 645. Byte 30 of it must hold the printer's new
    // number, 6, and not the 3 of the record it was copied from.
    EXPECT_EQ(std::string(tbl.begin() + 5 * 129, tbl.begin() + 5 * 129 + 13), "Copy Of Three");
    EXPECT_EQ(tbl[5 * 129 + 30], 6);
}

}  // namespace

// Another user's program holds the printer files: the status line says so while drvdesk waits,
// Esc gives the deletion up with both files as they were, and once the other program is gone the
// same deletion goes through.
TEST_F(DrvdeskPrintersE2e, AnotherUsersLockShowsTheWaitAndEscKeepsThePrinters) {
    // The lock is held by a separate process and must be in place before drvdesk starts. It covers
    // the table alone, yet the controls file has to stay unchanged as well, since the two are
    // rewritten together.
    harness::LockHolder other(QP_LOCK_HOLDER, {(dir_ / "quillpad.tbl").string()});
    ASSERT_TRUE(other.holding());
    auto& s = start("");
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    // An ASSERT that fails in here leaves the lambda and not the test, so the waits after each
    // call are what stop the test.
    auto delete_two = [&] {
        s.send_keys({"F7"});
        ASSERT_TRUE(s.wait_for_text("[Enter]:Tag Printer to DELETE")) << s.dump();
        s.send_keys({"Enter", "Down", "Enter"});
        ASSERT_TRUE(harness::wait_until([&] { return list_row(s, 4).substr(0, 3) == "*4."; })) << s.dump();
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text("Are you sure you want to DELETE tagged printers ? (Y/N)")) << s.dump();
        s.send_text("y");
    };
    // The list opens and takes its tags while the lock is held; the wait begins after the Y, when
    // the files are to be changed.
    delete_two();
    ASSERT_TRUE(s.wait_for_text_at(24, 1, "Quillpad.tbl is in use by another user - waiting... (Esc stops)"))
        << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text(" Quillpad.tbl is in use by another user - not changed ")) << s.dump();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    EXPECT_EQ(bytes("quillpad.tbl"), five_printers::table());
    EXPECT_EQ(bytes("quillpad.cfg"), five_printers::controls());

    other.release();
    // The same keys work again because giving up left the list on printer 2 and without its tags.
    // A star left over from the first try would have been taken off by Enter.
    delete_two();
    ASSERT_TRUE(s.wait_for_text_at(8, 22, " Quillpad DriverDesk Menu ")) << s.dump();
    ASSERT_TRUE(harness::wait_until([&] { return bytes("quillpad.tbl").size() == 3 * 129u; })) << s.dump();
    five_printers::expect_pair_of(bytes("quillpad.tbl"), bytes("quillpad.cfg"), {1, 3, 5});
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}
