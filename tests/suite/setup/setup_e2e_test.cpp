// End to end in tmux: the real qpmain's configuration and installation screens from a copy of the
// demo suite directory, and the real qpstart handing the saved settings to a stand-in designer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace fs = std::filesystem;

namespace {

// Each test works in its own scratch copy of the suite, so it can save settings and replace
// drivers without touching the demo directory or another test.
class SetupEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed assertion here also keeps the test body from running, so the tests
        // can rely on having tmux and a copied qpmain.
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        ASSERT_FALSE(suite.path().empty());
        // Without the demo's settings: the screens start from the defaults.
        harness::copy_suite_files(QP_SUITE_DIR, suite.path(), {"QP3.SYS"});
        ASSERT_TRUE(suite.find("qpmain")) << "the demo suite directory " << QP_SUITE_DIR << " has no qpmain";
    }
    harness::RunOptions options() const {
        harness::RunOptions o;
        // The commands are relative, such as ./qpmain, so the session has to start in the scratch
        // copy. The programs then also work on the files there.
        o.directory = suite.path().string();
        return o;
    }
    static bool configuration_up(const harness::TmuxSession& s) {
        // Both the title near the top and the key line at the bottom must be present before a test
        // sends keys or reads values in between.
        return s.wait_for_text_at(1, 14, "Quillpad Version 6.0 - Configuration & Setup Options") &&
               s.wait_for_text_at(24, 68, "ESC=Exit");
    }
    // A missing table counts as 0 bytes. With 129 bytes to a record, the size tells the number of
    // installed drivers.
    std::size_t table_size() const { return suite.read("quillpad.tbl").value_or("").size(); }

    harness::ScratchDir suite{"qpsetup-e2e"};
};

}  // namespace

TEST_F(SetupEndToEnd, TogglesAndASerialPostScriptPortAreSaved) {
    harness::TmuxSession s("./qpmain 1", options());
    ASSERT_TRUE(configuration_up(s)) << s.dump();
    EXPECT_EQ(s.text_at(11, 33, 2), "4 ") << s.dump();  // the shipped drivers
    EXPECT_EQ(s.text_at(20, 57, 3), "342");
    s.send_keys({"F1"});
    ASSERT_TRUE(s.wait_for_text_at(9, 33, "B / W")) << s.dump();
    s.send_keys({"F5"});
    // Turning the preview off lowers the memory figure from 342 to 272. Waiting for the new figure
    // shows that the key was handled before the next one is sent.
    ASSERT_TRUE(s.wait_for_text_at(20, 57, "272")) << s.dump();
    s.send_keys({"F7"});
    ASSERT_TRUE(s.wait_for_text_at(6, 9, "   PostScript Printing Options")) << s.dump();
    // The port steps from LPT1 through LPT2 and LPT3 to COM1, which brings up the serial values.
    s.send_keys({"F4", "F4", "F4"});
    ASSERT_TRUE(s.wait_for_text_at(11, 30, "COM1")) << s.dump();
    ASSERT_TRUE(s.wait_for_text_at(12, 30, "9600")) << s.dump();
    EXPECT_EQ(s.text_at(13, 30, 4), "NONE");
    EXPECT_EQ(s.text_at(14, 30, 1), "8");
    EXPECT_EQ(s.text_at(15, 30, 8), "XON/XOFF");
    s.send_keys({"M-p"});
    ASSERT_TRUE(s.wait_for_text_at(6, 51, "  Serial Port Options")) << s.dump();
    // F2 steps the parity from none to odd, and Escape closes only the serial menu. A second
    // Escape, sent once the PostScript menu is back, saves and ends the program.
    s.send_keys({"F2", "Escape"});
    ASSERT_TRUE(s.wait_for_text_at(6, 51, "  PostScript Options")) << s.dump();
    s.send_keys({"Escape"});
    EXPECT_EQ(s.wait_for_exit(), 0) << s.dump();
    // The digits are monitor 2 after F1, port initialisation 0, sounds 1 and preview 0 after F5.
    // The O in the text is the parity chosen in the serial menu.
    EXPECT_EQ(suite.read("QP3.SYS"), std::string("2010P 11 12.0 COM1 9600 O 8 X 66 0.0 0.0 0.0") + '\0');
}

TEST_F(SetupEndToEnd, EscAndYesLeavesQp3SysUntouched) {
    // A first digit of 0 shows as MONO, which differs from the default monitor, so the screen
    // check below proves that this file was read.
    const std::string old = std::string("0000\0\0", 6);
    ASSERT_TRUE(suite.write("QP3.SYS", old));
    harness::TmuxSession s("./qpmain 1", options());
    ASSERT_TRUE(configuration_up(s)) << s.dump();
    EXPECT_EQ(s.text_at(9, 33, 5), "MONO ");
    s.send_keys({"F1", "Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Exit Without Saving? (Y/N)")) << s.dump();
    // The prompt starts at column 2 and has 26 characters, so column 28 puts the cursor right
    // behind it.
    EXPECT_EQ(s.cursor(), (harness::CursorPosition{24, 28}));
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "ENTER=Select Item")) << s.dump();
    // Esc and a letter sent together would read as Alt and the letter.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Exit Without Saving? (Y/N)")) << s.dump();
    s.send_keys({"Y"});
    EXPECT_EQ(s.wait_for_exit(), 0) << s.dump();
    // F1 had changed the monitor on the screen, so equal bytes mean that the change was dropped
    // and not merely that nothing was altered.
    EXPECT_EQ(suite.read("QP3.SYS"), old);
}

TEST_F(SetupEndToEnd, ChosenPrintersReplaceTheShippedSetKeepABackupAndAreTheUtilitysPrinters) {
    const std::size_t shipped = table_size();
    // The later sizes assume four shipped drivers, 516 bytes in all, so the test stops here if the
    // demo set differs.
    ASSERT_EQ(shipped, 4 * 129u);
    harness::TmuxSession s("./qpmain 1", options());
    ASSERT_TRUE(configuration_up(s)) << s.dump();
    s.send_keys({"F2"});
    ASSERT_TRUE(s.wait_for_text_at(6, 15, "Printer Driver Name")) << s.dump();
    EXPECT_EQ(s.text_at(8, 13, 21), "Generic 24-pin ESC/P2");
    EXPECT_EQ(s.text_at(9, 13, 19), "Generic 9-pin ESC/P");
    EXPECT_EQ(s.text_at(10, 13, 19), "Generic PCL 5 Laser");
    EXPECT_EQ(s.text_at(11, 13, 21), "Plain Text (No Codes)");
    // Enter tags the current driver and moves one line down. Starting at row 8, the next Down
    // therefore reaches row 10, and the second Enter tags the third driver while row 9 stays
    // untagged.
    s.send_keys({"Enter", "Down", "Enter"});
    ASSERT_TRUE(s.wait_for_text_at(20, 54, "2 ")) << s.dump();
    EXPECT_EQ(s.text_at(8, 10, 1), "√");
    EXPECT_EQ(s.text_at(9, 10, 1), " ");
    EXPECT_EQ(s.text_at(10, 10, 1), "√");
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Use This List Y/N? :")) << s.dump();
    s.send_keys({"y"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Add Printer(s) to Current Driver Set Y/N? :")) << s.dump();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Overwrite Current Driver Set Y/N? :")) << s.dump();
    s.send_keys({"y"});
    // The count is drawn again after the installation, so waiting for it comes before any look at
    // the files. Two records make 258 bytes, and the backup still has the 516 of the shipped set.
    ASSERT_TRUE(s.wait_for_text_at(11, 33, "2 ")) << s.dump();
    EXPECT_EQ(table_size(), 2 * 129u);
    EXPECT_EQ(suite.read("TBL.BAK").value_or("").size(), shipped);
    ASSERT_TRUE(suite.read("CFG.BAK"));

    // Esc with nothing tagged: the no-install ending, the files as they were.
    s.send_keys({"F2"});
    ASSERT_TRUE(s.wait_for_text_at(6, 15, "Printer Driver Name")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "NO PRINTERS UPDATED/INSTALLED")) << s.dump();
    // The notice goes away without a key. This wait has a limit of its own to leave time for that.
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "ENTER=Select Item", 3000)) << s.dump();
    EXPECT_EQ(table_size(), 2 * 129u);
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Exit Without Saving? (Y/N)")) << s.dump();
    s.send_keys({"y"});
    EXPECT_EQ(s.wait_for_exit(), 0) << s.dump();

    // The print driver utility, started from the same directory, works on the printers installed.
    if (!suite.find("drvdesk")) GTEST_SKIP() << "drvdesk is not built";
    harness::TmuxSession d("./drvdesk", options());
    // The utility may open with a question about the monitor or go straight to its menu. Waiting
    // for either one avoids sending a "y" that the menu would receive.
    ASSERT_TRUE(harness::wait_until([&] { return d.shows("Color monitor") || d.shows("DriverDesk Menu"); })) << d.dump();
    if (d.shows("Color monitor")) d.send_text("y");
    ASSERT_TRUE(d.wait_for_text(" Quillpad DriverDesk Menu ")) << d.dump();
    d.send_keys({"F3"});
    ASSERT_TRUE(d.wait_for_text("Available Printers")) << d.dump();
    EXPECT_TRUE(d.shows("Generic 24-pin ESC/P2")) << d.dump();
    EXPECT_TRUE(d.shows("Generic PCL 5 Laser")) << d.dump();
    // The driver that was left untagged must be absent, which shows that the old set was replaced
    // and not extended.
    EXPECT_FALSE(d.shows("Generic 9-pin ESC/P")) << d.dump();
    d.send_keys({"Enter"});
    // The page size of the 24-pin driver's source.
    ASSERT_TRUE(d.wait_for_text_at(9, 3, "   WIDTH [ 136  ]   HEIGHT [ 220  ] ")) << d.dump();
    d.send_keys({"Escape"});
    ASSERT_TRUE(d.wait_for_text(" Quillpad DriverDesk Menu ")) << d.dump();
    d.send_keys({"Escape"});
    EXPECT_EQ(d.wait_for_exit(), 0) << d.dump();
}

TEST_F(SetupEndToEnd, TheInstallationListScrollsOverMoreDriversThanItShows) {
    // Twenty-six more drivers, copies of the plain one named "Printer 01" to "Printer 26", sort
    // after the four shipped: thirty for a list of thirteen lines.
    const std::optional<fs::path> drivers = suite.find("drivers");
    ASSERT_TRUE(drivers);
    const std::optional<fs::path> plain = harness::find_any_case(*drivers, "PLAIN.DRV");
    ASSERT_TRUE(plain);
    const std::string bytes = harness::read_file(*plain);
    // The name is the start of the file up to the first carriage return. Keeping everything from
    // there on gives valid drivers that differ in name only.
    const std::string rest = bytes.substr(bytes.find('\r'));
    for (int n = 1; n <= 26; ++n) {
        // The leading zero keeps the names in numeric order when sorted. The file names have none,
        // so P10 would come before P2; the rows expected below follow the driver names. Each name
        // is padded with blanks to 29 characters, so "Printer 01" gets 19.
        const std::string name = (n < 10 ? "Printer 0" : "Printer ") + std::to_string(n);
        ASSERT_TRUE(harness::write_file(*drivers / ("P" + std::to_string(n) + ".DRV"),
                                        name + std::string(29 - name.size(), ' ') + rest));
    }
    harness::TmuxSession s("./qpmain 1", options());
    ASSERT_TRUE(configuration_up(s)) << s.dump();
    s.send_keys({"F2"});
    ASSERT_TRUE(s.wait_for_text_at(6, 15, "Printer Driver Name")) << s.dump();
    // The first and last of the thirteen rows, 8 and 20, at each step.
    struct Step {
        const char* key;
        const char* first;
        const char* last;
    };
    // Printer n is entry n + 4 of thirty. A page is thirteen lines: PageDown goes from entries
    // 1-13 to 14-26, which are Printer 10 to 22. The end shows entries 18-30, and PageUp from
    // there shows 5-17, so Printer 01 comes first.
    const Step steps[] = {
        {"PageDown", "Printer 10", "Printer 22"},
        {"C-End", "Printer 14", "Printer 26"},
        {"PageUp", "Printer 01", "Printer 13"},
        {"C-Home", "Generic 24-pin ESC/P2", "Printer 09"},
    };
    for (const Step& step : steps) {
        s.send_keys({step.key});
        ASSERT_TRUE(s.wait_for_text_at(8, 13, step.first)) << step.key << "\n" << s.dump();
        ASSERT_TRUE(s.wait_for_text_at(20, 13, step.last)) << step.key << "\n" << s.dump();
    }
    // Down at the bottom row scrolls by one; Enter there tags the driver shown, the one installed,
    // and moves on, scrolling again.
    s.send_keys(std::vector<std::string>(13, "Down"));
    // Twelve of the thirteen steps reach the bottom row and the last one scrolls. Entry 14,
    // Printer 10, is now at the bottom and entry 2 at the top.
    ASSERT_TRUE(s.wait_for_text_at(20, 13, "Printer 10")) << s.dump();
    EXPECT_EQ(s.text_at(8, 13, 19), "Generic 9-pin ESC/P");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(20, 54, "1 ")) << s.dump();
    // The tagged driver has moved up to row 19, because Enter advanced to Printer 11 and scrolled
    // the list by one.
    EXPECT_EQ(s.text_at(19, 10, 13), "√ │Printer 10");
    EXPECT_EQ(s.text_at(20, 13, 10), "Printer 11");
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Use This List Y/N? :")) << s.dump();
    s.send_keys({"y"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Add Printer(s) to Current Driver Set Y/N? :")) << s.dump();
    s.send_keys({"y"});
    // Answering yes to adding leads straight back to the configuration screen, with no question
    // about overwriting. The count is the four shipped drivers and the new one.
    ASSERT_TRUE(s.wait_for_text_at(11, 33, "5 ")) << s.dump();
    const std::string table = suite.read("quillpad.tbl").value_or("");
    ASSERT_EQ(table.size(), 5 * 129u);
    // The fifth record starts at byte 516, so the added driver comes after the shipped ones. The
    // eleventh character checks that a blank follows the name.
    EXPECT_EQ(table.substr(4 * 129, 11), std::string("Printer 10") + ' ');
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 2, "Exit Without Saving? (Y/N)")) << s.dump();
    s.send_keys({"y"});
    EXPECT_EQ(s.wait_for_exit(), 0) << s.dump();
}

TEST_F(SetupEndToEnd, TheLauncherHandsTheSavedSettingsToTheDesigner) {
    if (!suite.find("qpstart")) GTEST_SKIP() << "qpstart is not built";
    // A stand-in designer that writes down its arguments, and add-ons that do nothing (the launcher
    // looks for them even when the settings leave them off).
    const std::pair<const char*, const char*> stand_ins[] = {
        {"QP.EXE", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > designer.log\n"},
        {"qpps.com", "#!/bin/sh\nexit 0\n"},
        {"gvw.exe", "#!/bin/sh\nexit 0\n"},
    };
    for (const auto& [name, script] : stand_ins) {
        // The scripts need the execute permission set below, as they are started like the real
        // programs. The designer's script puts a bar after each argument, so the log shows where
        // one ends.
        ASSERT_TRUE(suite.write(name, script));
        ::chmod((suite.path() / name).c_str(), 0755);
    }
    harness::TmuxSession s("unset COMSPEC; ./qpstart", options());
    ASSERT_TRUE(s.wait_for_text_at(2, 24, "Quillpad Version 6.0 - Main Menu")) << s.dump();
    s.send_keys({"F3"});
    ASSERT_TRUE(configuration_up(s)) << s.dump();
    // Black and white, port initialisation disabled, sounds off, preview and PostScript off.
    s.send_keys({"F1", "F4", "F3", "F5", "F6"});
    // PostScript must be off before F7 is sent: F7 then saves and returns to the main menu, while
    // with PostScript on it opens the options screen.
    ASSERT_TRUE(s.wait_for_text_at(19, 33, "OFF")) << s.dump();
    s.send_keys({"F7"});
    ASSERT_TRUE(s.wait_for_text_at(2, 24, "Quillpad Version 6.0 - Main Menu")) << s.dump();
    // Monitor 2, port initialisation 1, sounds 0 and preview 0, then two zero bytes because
    // PostScript is off.
    EXPECT_EQ(suite.read("QP3.SYS"), std::string("2100\0\0", 6));
    s.send_keys({"F1"});
    ASSERT_TRUE(harness::wait_until([&] { return suite.read("designer.log").has_value(); })) << s.dump();
    // The shell creates the log before the first argument is written, so its existence is not
    // enough. The menu's return shows that the designer has ended and the log is complete.
    ASSERT_TRUE(s.wait_for_text_at(2, 24, "Quillpad Version 6.0 - Main Menu")) << s.dump();
    EXPECT_EQ(suite.read("designer.log"), "/M=B|/I|/N|");
    s.send_keys({"Escape"});
    // Escape at the main menu ends the launcher with 27, unlike the configuration program's 0.
    EXPECT_EQ(s.wait_for_exit(), 27) << s.dump();
}
