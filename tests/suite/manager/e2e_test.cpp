// End to end: the real qpmain's forms manager on a copy of the demo suite directory (its demo forms
// and SAMPLES), in tmux; and the road of one form through qpstart to a stand-in forms designer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/cups_scheduler.h"
#include "tests/harness/lock_holder.h"
#include "tests/harness/printer_faults.h"
#include "tests/harness/scratch_dir.h"
#include "tests/harness/tmux_harness.h"

namespace fs = std::filesystem;

namespace {

class FormsManagerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
        ASSERT_FALSE(scratch.path().empty());
        suite = scratch.path() / "suite";
        fs::create_directories(suite);
        harness::copy_suite_files(QP_SUITE_DIR, suite, {"drvdesk"});
        ASSERT_TRUE(fs::exists(suite / "qpmain")) << "the demo suite directory has no qpmain";
        ASSERT_TRUE(fs::exists(suite / "QUILLPAD.DAT")) << "the demo suite directory has no demo forms";
    }
    harness::RunOptions options() const {
        harness::RunOptions o;
        o.directory = suite.string();
        return o;
    }
    // The suite directory as DOS names it (C: is the host root).
    std::string dos_suite() const {
        std::string d = "C:" + suite.string();
        for (char& c : d) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return d;
    }
    static bool manager_up(const harness::TmuxSession& s) {
        return s.wait_for_text_at(0, 56, "Quillpad's Forms Manager") && s.wait_for_text_at(2, 59, "F1 Load Form & Edit");
    }
    // The name on list row r of the screen, trimmed.
    static std::string name_at(const harness::TmuxSession& s, int r) {
        std::string n = s.text_at(r, 4, 8);
        n.erase(n.find_last_not_of(' ') + 1);
        return n;
    }
    // Esc in the menu, then Enter on the exit question's preset Y: qpmain ends with 0.
    static void leave(harness::TmuxSession& s) {
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text("(Y/N)")) << s.dump();
        s.send_keys({"Enter"});
        EXPECT_EQ(s.wait_for_exit(), 0) << s.dump();
    }
    std::string transfer_file() const {
        const auto path = harness::find_any_case(suite, "qptrn.$$$");
        return path ? harness::read_file(*path) : "(none)";
    }

    // The options with a platform configuration of the test's own that sets the printer.
    harness::RunOptions printing_to(const std::string& setting) const {
        harness::write_file(scratch.path() / "platform.conf", "printer: " + setting + "\n");
        harness::RunOptions o = options();
        o.environment = {{"QUILLPAD_CONFIG", (scratch.path() / "platform.conf").string()}};
        return o;
    }
    // F7 Print List on the second menu page; the demo settings ask for the PostScript add-on, whose
    // program-disk prompt Esc skips. The screen as it stood before printing.
    static std::vector<std::string> print_the_list(harness::TmuxSession& s) {
        s.send_keys({"F10"});
        EXPECT_TRUE(s.wait_for_text("F7 Print List")) << s.dump();
        const std::vector<std::string> before = s.screen();
        s.send_keys({"F7"});
        EXPECT_TRUE(s.wait_for_text("Insert the Following Diskette")) << s.dump();
        s.send_keys({"Escape"});
        return before;
    }
    // Rows 0 to 23 of the screen.
    static std::vector<std::string> above_the_message(std::vector<std::string> rows) {
        rows.resize(24);
        return rows;
    }

    harness::ScratchDir scratch{"qpforms-e2e"};
    fs::path suite;
};

}  // namespace

TEST_F(FormsManagerEndToEnd, TheDemoFormsStandInTheirGroupsWithTheStatusPanel) {
    harness::TmuxSession s("./qpmain 0", options());
    ASSERT_TRUE(manager_up(s)) << s.dump();
    EXPECT_EQ(s.text_at(0, 0, 21), "Current Directory:   ");
    EXPECT_EQ(s.text_at(0, 21, static_cast<int>(dos_suite().size())), dos_suite());
    EXPECT_EQ(s.text_at(1, 0, 14), "╔═Form Listing");
    EXPECT_EQ(s.text_at(2, 1, 49), "Forms on Disk (.FRM) and in Organizer (.DAT) File");
    EXPECT_EQ(s.text_at(4, 1, 56), " √│ Name   │Page │CPI│LPI│ATMDP│Created │Changed │Size  ");
    EXPECT_EQ(s.text_at(6, 1, 56), "  │INVOICE │8½x11│10 │6  │    *│03/14/94│11/02/94│1406  ");
    EXPECT_EQ(s.text_at(9, 1, 46), "  │LEDGER  │Compt│17 │8  │*****│02/28/93│12/20");
    EXPECT_EQ(s.text_at(14, 60, 13), "Filter:  ANY ");
    EXPECT_EQ(s.text_at(15, 60, 14), "Sort By: NAME ");
    EXPECT_EQ(s.text_at(17, 60, 18), "Forms:          12");
    EXPECT_EQ(s.text_at(24, 0, 12), " ALT+H=Help ");

    // Colours: form rows white on blue, group rows and labels bright cyan on blue, the title
    // line's texts; in a command's browse the selected form row black on white (role 7).
    EXPECT_EQ(s.cell_style(7, 10).fg, harness::ansi_colour(15));
    EXPECT_EQ(s.cell_style(7, 10).bg, harness::ansi_colour(1));
    EXPECT_EQ(s.cell_style(2, 5).fg, harness::ansi_colour(11));
    EXPECT_EQ(s.cell_style(14, 60).fg, harness::ansi_colour(11));
    EXPECT_EQ(s.cell_style(0, 60).fg, harness::ansi_colour(12));
    EXPECT_EQ(s.cell_style(0, 25).fg, harness::ansi_colour(14));

    s.send_keys({"F1"});
    ASSERT_TRUE(harness::wait_until([&] { return s.cell_style(6, 10).bg == harness::ansi_colour(7); })) << s.dump();
    EXPECT_EQ(s.cell_style(6, 10).fg, harness::ansi_colour(0));
    s.send_keys({"Escape"});
    ASSERT_TRUE(harness::wait_until([&] { return s.cell_style(2, 60).bg == harness::ansi_colour(7); })) << s.dump();

    // Scroll/View List: Down past the visible rows shows the rest of the list and its end.
    s.send_keys({"F9"});
    ASSERT_TRUE(s.wait_for_text("ESC=Exit")) << s.dump();
    for (int i = 0; i < 12; ++i) s.send_keys({"Down"});
    ASSERT_TRUE(s.wait_for_text("Bottom of List")) << s.dump();
    EXPECT_TRUE(s.shows("Forms in Organizer (.DAT) File and not on Disk (.FRM)")) << s.dump();
    EXPECT_TRUE(s.shows("OLDQUOTE")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(24, 0, " ALT+H=Help")) << s.dump();

    // F10 switches to page 1, and Alt+0 (F10 on terminals that keep the function keys) back.
    s.send_keys({"F10"});
    ASSERT_TRUE(s.wait_for_text_at(2, 59, "F1 Backup Forms")) << s.dump();
    EXPECT_EQ(s.cell_style(2, 60).bg, harness::ansi_colour(7));
    s.send_keys({"M-0"});
    ASSERT_TRUE(s.wait_for_text_at(2, 59, "F1 Load Form & Edit")) << s.dump();

    // The exit question: N stays, Y leaves.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text(" Exit the Quillpad's Forms Manager (Y/N) ? ")) << s.dump();
    s.send_keys({"n", "Enter"});
    ASSERT_TRUE(s.wait_for_text_gone("(Y/N)")) << s.dump();
    leave(s);
}

TEST_F(FormsManagerEndToEnd, SortFilterAndChangeDirectory) {
    harness::TmuxSession s("./qpmain 0", options());
    ASSERT_TRUE(manager_up(s)) << s.dump();

    // Sort by date: the oldest date created first within each group.
    s.send_keys({"F5"});
    ASSERT_TRUE(s.wait_for_text("Sort List by 1=Name  2=Page  3=Date  4=Category  5=Unsorted :")) << s.dump();
    s.send_keys({"7", "Enter"});
    s.send_keys({"BSpace", "3", "Enter"});
    ASSERT_TRUE(s.wait_for_text_at(15, 69, "DATE")) << s.dump();
    EXPECT_EQ(name_at(s, 6), "LEASE") << s.dump();
    EXPECT_EQ(name_at(s, 7), "LEDGER") << s.dump();

    // Filter L*: the forms whose names begin with L.
    s.send_keys({"F6"});
    ASSERT_TRUE(s.wait_for_text("Enter new forms filter :")) << s.dump();
    s.send_text("L*x");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(14, 69, "L*      ")) << s.dump();
    ASSERT_TRUE(s.wait_for_text_at(17, 60, "Forms:           3")) << s.dump();

    // Change Directory to SAMPLES, then back to the filter ANY there.
    s.send_keys({"F7"});
    ASSERT_TRUE(s.wait_for_text("Enter new forms directory :")) << s.dump();
    s.send_keys({"End"});
    s.send_text("\\SAMPLES");  // over the backslash End stands on
    s.send_keys({"Enter"});
    // SAMPLES has no form beginning with L; the status panel shows the directory's first 35 characters.
    ASSERT_TRUE(s.wait_for_text_at(17, 60, "Forms:           0")) << s.dump();
    EXPECT_EQ(s.text_at(0, 21, 35), (dos_suite() + "\\SAMPLES").substr(0, 35));
    s.send_keys({"F6"});
    ASSERT_TRUE(s.wait_for_text("Enter new forms filter :")) << s.dump();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("RECEIPT")) << s.dump();
    EXPECT_TRUE(s.shows("CHECKLST")) << s.dump();
    EXPECT_TRUE(s.shows("Forms:           3")) << s.dump();

    s.send_keys({"F7", "End"});
    s.send_text("NOWHERE");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Invalid directory name.... Press any key to continue")) << s.dump();
    s.send_keys({"Space"});
    ASSERT_TRUE(s.wait_for_text_gone("Invalid directory")) << s.dump();
    EXPECT_TRUE(s.shows("RECEIPT")) << s.dump();
    leave(s);
}

TEST_F(FormsManagerEndToEnd, LoadFormAndEditEndsQpmainWithTheHandOffFile) {
    harness::TmuxSession s("./qpmain 0", options());
    ASSERT_TRUE(manager_up(s)) << s.dump();
    s.send_keys({"F1", "Down", "Enter"});
    EXPECT_EQ(s.wait_for_exit(), 0) << s.dump();
    EXPECT_EQ(transfer_file(), dos_suite() + "\\LABELS  ");
}

TEST_F(FormsManagerEndToEnd, TheRoadOfOneFormThroughTheLauncherToTheDesigner) {
    if (!fs::exists(suite / "qpstart")) GTEST_SKIP() << "qpstart is not built";
    for (const char* name : {"QP3.SYS", "qp3param"}) fs::remove(suite / name);
    const fs::path log = scratch.path() / "designer.log";
    harness::write_file(suite / "QP.EXE", "#!/bin/sh\necho \"$*\" >> '" + log.string() + "'\n");
    ::chmod((suite / "QP.EXE").c_str(), 0755);

    harness::TmuxSession s("./qpstart", options());
    ASSERT_TRUE(s.wait_for_text_at(2, 24, "Quillpad Version 6.0 - Main Menu")) << s.dump();
    s.send_keys({"F2"});
    ASSERT_TRUE(manager_up(s)) << s.dump();
    // A form on disk only, alone in the list through a filter.
    s.send_keys({"F6"});
    ASSERT_TRUE(s.wait_for_text("Enter new forms filter :")) << s.dump();
    s.send_text("NOT*");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(17, 60, "Forms:           1")) << s.dump();
    s.send_keys({"F1", "Enter"});
    // The designer runs and the launcher brings the main menu back.
    ASSERT_TRUE(harness::wait_until([&] { return !harness::read_file(log).empty(); })) << s.dump();
    ASSERT_TRUE(s.wait_for_text_at(2, 24, "Quillpad Version 6.0 - Main Menu")) << s.dump();
    EXPECT_EQ(harness::read_file(log), dos_suite() + "\\NOTICE\n");
    EXPECT_EQ(transfer_file(), "(none)") << "the launcher takes the hand-off file";
    s.send_keys({"Escape"});
    EXPECT_TRUE(s.wait_for_exit().has_value()) << s.dump();
}

// Copy, move and delete through the menus: two demo forms copied to a second directory, one moved
// back (over the original, the overwrite question answered yes), the other deleted with
// confirmation; both directories checked on disk.
TEST_F(FormsManagerEndToEnd, CopyTwoFormsMoveOneBackAndDeleteTheOther) {
    const std::string invoice_frm = harness::read_file(*harness::find_any_case(suite, "INVOICE.FRM"));
    harness::TmuxSession s("./qpmain 0", options());
    ASSERT_TRUE(manager_up(s)) << s.dump();
    ASSERT_EQ(name_at(s, 6), "INVOICE") << s.dump();
    ASSERT_EQ(name_at(s, 7), "LABELS") << s.dump();

    // Copy: INVOICE and LABELS tagged, F1, the destination SECOND (made, below the current directory).
    s.send_keys({"F2"});
    ASSERT_TRUE(s.wait_for_text(" F1=Begin Copy")) << s.dump();
    s.send_keys({"Enter", "Enter"});
    ASSERT_TRUE(s.wait_for_text_at(7, 2, "√")) << s.dump();
    EXPECT_EQ(s.text_at(6, 2, 1), "√");
    s.send_keys({"F1"});
    ASSERT_TRUE(s.wait_for_text(" Copy tagged forms to :")) << s.dump();
    s.send_text("second");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(24, 0, " ALT+H=Help")) << s.dump();
    EXPECT_EQ(s.text_at(6, 2, 1), " ") << "the tags are gone";
    const auto second = harness::find_any_case(suite, "SECOND");
    ASSERT_TRUE(second.has_value());
    for (const char* f : {"INVOICE.FRM", "INVOICE.TAB", "INVOICE.LST", "LABELS.FRM"})
        EXPECT_TRUE(harness::find_any_case(*second, f).has_value()) << f;
    EXPECT_EQ(fs::file_size(*harness::find_any_case(*second, "QUILLPAD.DAT")), 2u * 799);
    EXPECT_EQ(harness::read_file(*harness::find_any_case(*second, "INVOICE.FRM")), invoice_frm);

    // Change to SECOND: its two forms.
    s.send_keys({"F7"});
    ASSERT_TRUE(s.wait_for_text("Enter new forms directory :")) << s.dump();
    s.send_keys({"End"});
    s.send_text("\\SECOND");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(17, 60, "Forms:           2")) << s.dump();
    EXPECT_EQ(name_at(s, 6), "INVOICE");
    EXPECT_EQ(name_at(s, 7), "LABELS");

    // Move LABELS back to the suite directory (".\"), over the original there.
    s.send_keys({"F3"});
    ASSERT_TRUE(s.wait_for_text(" F1=Begin Move")) << s.dump();
    s.send_keys({"Down", "Enter", "F1"});
    ASSERT_TRUE(s.wait_for_text(" Move tagged forms to :")) << s.dump();
    s.send_text(".\\");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("  File already exists, Overwrite (Y/N) ?")) << s.dump();
    s.send_text("y");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(17, 60, "Forms:           1")) << s.dump();
    EXPECT_EQ(name_at(s, 6), "INVOICE");
    EXPECT_FALSE(harness::find_any_case(*second, "LABELS.FRM").has_value());
    EXPECT_EQ(fs::file_size(*harness::find_any_case(*second, "QUILLPAD.DAT")), 799u);
    EXPECT_TRUE(harness::find_any_case(suite, "LABELS.FRM").has_value());

    // Delete INVOICE, confirming it: SECOND is left without forms and without a catalogue.
    s.send_keys({"F4"});
    ASSERT_TRUE(s.wait_for_text(" F1=Begin Delete")) << s.dump();
    s.send_keys({"Enter", "F1"});
    ASSERT_TRUE(s.wait_for_text(" 1=Confirm each form  2=Delete All  ESC=Exit")) << s.dump();
    s.send_text("1");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text(" (FORM: INVOICE ) 1=Delete this file  2=Skip  ESC=Exit :")) << s.dump();
    s.send_text("1");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_at(17, 60, "Forms:           0")) << s.dump();
    // Only the hidden lock companion of its catalogue stays, which no DOS listing shows.
    for (const auto& e : fs::directory_iterator(*second))
        EXPECT_EQ(e.path().filename().string().rfind(".qp-lock-", 0), 0u) << "SECOND still holds " << e.path();

    // The suite directory still has all its demo forms, INVOICE untouched.
    EXPECT_EQ(harness::read_file(*harness::find_any_case(suite, "INVOICE.FRM")), invoice_frm);
    EXPECT_EQ(fs::file_size(*harness::find_any_case(suite, "QUILLPAD.DAT")) % 799, 0u);
    leave(s);
}

namespace {

// The catalogue and the form files of a directory, by name.
std::map<std::string, std::string> form_files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
        if (ext == ".FRM" || ext == ".TAB" || ext == ".LST" || name == "QUILLPAD.DAT")
            files[name] = harness::read_file(e.path());
    }
    return files;
}

}  // namespace

TEST_F(FormsManagerEndToEnd, TheDemoFormsCloseIntoAFormSetThatTheListingShowsAndOpens) {
    const auto before = form_files(suite);
    harness::TmuxSession s("./qpmain 0", options());
    ASSERT_TRUE(manager_up(s)) << s.dump();
    s.send_keys({"F10"});
    ASSERT_TRUE(s.wait_for_text_at(4, 59, "F3 Close FormSet")) << s.dump();
    s.send_keys({"F3"});
    ASSERT_TRUE(s.wait_for_text("Enter the name of the Closed FormSet :")) << s.dump();
    s.send_text("DEMO");
    // Everything the program sends from here on, to see the progress line of a close that is over
    // long before its first 50 ms catch-up.
    const fs::path sent = scratch.path() / "sent";
    s.tmux({"pipe-pane", "-o", "cat >> " + harness::shell_quote(sent.string())});
    s.send_keys({"Enter"});
    ASSERT_TRUE(harness::wait_until([&] { return harness::find_any_case(suite, "DEMO.SET").has_value() &&
                                          !harness::find_any_case(suite, "QUILLPAD.DAT"); }))
        << s.dump();
    ASSERT_TRUE(s.wait_for_text_at(4, 59, "F3 Close FormSet")) << s.dump();
    EXPECT_TRUE(harness::wait_until([&] {
        return fs::exists(sent) && harness::read_file(sent).find("Closing Current FormSet now") != std::string::npos;
    }, 5000)) << "the progress line reached the terminal";
    s.tmux({"pipe-pane"});

    s.send_keys({"F4"});
    ASSERT_TRUE(s.wait_for_text("FormSet Listing")) << s.dump();
    EXPECT_EQ(s.text_at(2, 2, 52), "      Compressed FormSets in Current Directory      ");
    EXPECT_EQ(s.text_at(4, 2, 39), "               Set Name  │Forms│Created");
    EXPECT_EQ(s.text_at(6, 2, 32), "                  DEMO   │   7 │");
    EXPECT_EQ(s.text_at(16, 59, 19), "FormSets:         1");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_gone("FormSet Listing")) << s.dump();
    ASSERT_TRUE(s.wait_for_text_at(17, 60, "Forms:")) << s.dump();
    leave(s);

    EXPECT_EQ(form_files(suite), before) << "every catalogue and form file back byte for byte";
    const auto openset = harness::find_any_case(suite, "OPENSET.DAT");
    ASSERT_TRUE(openset.has_value());
    EXPECT_EQ(harness::read_file(*openset), "DEMO");
}

TEST_F(FormsManagerEndToEnd, ThePrintedListReachesTheQueueWhileQpmainRunsAsInThePrinterFile) {
    harness::CupsScheduler cups;
    if (!cups.started()) GTEST_SKIP() << cups.why_not();
    ASSERT_TRUE(cups.add_queue("office")) << cups.log();
    const fs::path file = scratch.path() / "list.prn";
    std::size_t jobs = 0;
    for (const std::string& setting : {"file " + file.string(), std::string("lp office"), std::string("lpr office")}) {
        SCOPED_TRACE(setting);
        harness::TmuxSession s("./qpmain 0", printing_to(setting));
        ASSERT_TRUE(manager_up(s)) << s.dump();
        const std::vector<std::string> before = print_the_list(s);
        if (setting.rfind("file", 0) == 0) {
            ASSERT_TRUE(harness::wait_until([&] { return harness::file_exists(file); })) << s.dump();
        } else {
            ASSERT_TRUE(cups.wait_for_jobs(++jobs)) << cups.log() << s.dump();
            EXPECT_FALSE(s.exited()) << "the list is printed while qpmain runs";
        }
        // The list comes back once the printout is handed over (the job may be in before that).
        EXPECT_TRUE(harness::wait_until([&] { return s.screen() == before; })) << s.dump();
        leave(s);
    }
    const std::string list = harness::read_file(file);
    ASSERT_NE(list.find("INVOICE"), std::string::npos);
    for (const auto& job : cups.jobs()) {
        EXPECT_EQ(job.bytes, list);
        EXPECT_EQ(job.queue, "office");
        EXPECT_EQ(job.title, "Forms list " + dos_suite());
    }
    EXPECT_FALSE(harness::find_any_case(suite, "print.out"));
}

TEST_F(FormsManagerEndToEnd, ASpoolerThatUsesTheTerminalNeitherDrawsOnTheScreenNorTakesAKey) {
    const harness::PrinterFault fault{harness::PrinterFault::spooler_uses_terminal, "terminal"};
    harness::PrinterFaultInPlace spooler(fault, scratch.path() / "bin");
    harness::TmuxSession s("./qpmain 0", printing_to(spooler.setting()));
    ASSERT_TRUE(manager_up(s)) << s.dump();
    const std::vector<std::string> before = print_the_list(s);
    ASSERT_TRUE(s.wait_for_text("Printer not ready - kept in print.out(Press any key to retry, 'ESC' to Exit...)"))
        << s.dump();
    EXPECT_EQ(above_the_message(s.screen()), above_the_message(before));
    // The key reaches qpmain, which hands the list over again.
    s.send_keys({"x"});
    ASSERT_TRUE(harness::wait_until([&] { return spooler.runs() == 2; })) << s.dump();
    ASSERT_TRUE(s.wait_for_text("Printer not ready - kept in print.out")) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Printer not ready")) << s.dump();
    EXPECT_EQ(s.screen(), before);
    EXPECT_FALSE(s.shows(harness::spooler_on_terminal)) << s.dump();
    EXPECT_FALSE(s.shows("Password")) << s.dump();
    const auto kept = harness::find_any_case(suite, "print.out");
    ASSERT_TRUE(kept);
    EXPECT_NE(harness::read_file(*kept).find("INVOICE"), std::string::npos);
    leave(s);
}

TEST_F(FormsManagerEndToEnd, EscGivesUpASpoolerThatHangsAndTheListIsKept) {
    const harness::PrinterFault fault{harness::PrinterFault::spooler_hangs, "hangs"};
    harness::PrinterFaultInPlace spooler(fault, scratch.path() / "bin");
    harness::TmuxSession s("./qpmain 0", printing_to(spooler.setting()));
    ASSERT_TRUE(manager_up(s)) << s.dump();
    const std::vector<std::string> before = print_the_list(s);
    ASSERT_TRUE(s.wait_for_text_at(24, 0, " Printing...")) << s.dump();
    ASSERT_TRUE(harness::wait_until([&] { return spooler.runs() == 1; })) << s.dump();
    // Esc is taken once the spooler has had its few seconds.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Printer not ready - kept in print.out")) << s.dump();
    EXPECT_EQ(above_the_message(s.screen()), above_the_message(before));
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Printer not ready")) << s.dump();
    EXPECT_EQ(s.screen(), before);
    const auto kept = harness::find_any_case(suite, "print.out");
    ASSERT_TRUE(kept);
    EXPECT_NE(harness::read_file(*kept).find("INVOICE"), std::string::npos);
    leave(s);
}

TEST_F(FormsManagerEndToEnd, AnotherUsersLockShowsTheWaitEscStopsItAndAKilledHolderLetsTheSaveGoOn) {
    const auto catalogue = harness::find_any_case(suite, "QUILLPAD.DAT");
    ASSERT_TRUE(catalogue);
    const std::string before = harness::read_file(*catalogue);
    harness::TmuxSession s("./qpmain 0", options());
    ASSERT_TRUE(manager_up(s)) << s.dump();
    const std::string waiting = "QUILLPAD.DAT is in use by another user - waiting... (Esc stops)";
    // Update Categories on the first form, "SHARED" typed into its first category (the field holds
    // ten characters), Esc saves.
    auto edit_and_save = [&] {
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("Type in user defined category")) << s.dump();
        s.send_text("SHARED");
        s.send_keys({"Escape"});
    };
    s.send_keys({"F10"});
    ASSERT_TRUE(s.wait_for_text("F5 Update Categories")) << s.dump();
    s.send_keys({"F5"});
    ASSERT_TRUE(s.wait_for_text("Enter=Select Form To Update Categories")) << s.dump();

    harness::LockHolder other(QP_LOCK_HOLDER, {catalogue->string()});
    ASSERT_TRUE(other.holding());
    edit_and_save();
    ASSERT_TRUE(s.wait_for_text_at(24, 0, waiting)) << s.dump();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text("Enter=Select Form To Update Categories")) << s.dump();
    EXPECT_FALSE(s.shows(waiting)) << s.dump();
    EXPECT_EQ(harness::read_file(*catalogue), before) << "a wait given up changes nothing";

    // The other user's program dies holding the lock: the kernel frees it and the save goes on.
    edit_and_save();
    ASSERT_TRUE(s.wait_for_text_at(24, 0, waiting)) << s.dump();
    other.kill();
    ASSERT_TRUE(s.wait_for_text_gone(waiting)) << s.dump();
    ASSERT_TRUE(harness::wait_until([&] { return harness::read_file(*catalogue).find("SHAR") != std::string::npos; }))
        << s.dump();
    EXPECT_EQ(harness::read_file(*catalogue).size(), before.size());
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_at(2, 59, "F1 Backup Forms")) << s.dump();
    leave(s);
}
