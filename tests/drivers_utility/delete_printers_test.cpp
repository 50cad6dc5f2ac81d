// F7 Delete Printer on five printers: tagging, the question, the refusal to delete all, the rows
// taken out of the list, the pair of files rewritten as one step.
#include <gtest/gtest.h>

#include <filesystem>

#include "drivers_utility/delete_printers.h"
#include "drivers_utility/utility_state.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "tests/drivers_utility/printer_screen.h"
#include "windows/menu.h"
#include "windows/win_kernel.h"

namespace {

namespace du = drivers_utility;
namespace sc = platform::scan;
using five_printers::Bytes;
using five_printers::expect_pair_of;

// Adds a look into the list window's own buffer. The buffer can still be read after the window is
// hidden, which lets a test check the finished list when the screen no longer shows it.
class DeletePrinters : public five_printers::Screen {
protected:
    // Buffer row r of the list's window.
    static std::string buffer_row(int r) {
        // The array has no room for a terminator after its 33 characters, so the string below is
        // built from an explicit length.
        char text[33];
        win_read_row(windows::menu_window(3), r, text);
        return std::string(text, 33);
    }
};

TEST_F(DeletePrinters, Printers2And4GoFromBothFilesAndFromTheList) {
    // The value counts from 0, so 4 means printer 5. It also differs from the 0 expected
    // afterwards, which shows that the delete resets it.
    du::utility.current_printer = 4;
    // Opens on the current printer + 1: Home first to count from printer 1.
    press(sc::home);
    tag_printers_2_and_4();
    type("Y");
    EXPECT_EQ(du::delete_printers(), 0);

    // At the question the two printers carry their "*".
    const std::size_t question = statuses_.size();
    // The question must be the last status recorded: a delete that succeeds tells nothing after
    // it.
    EXPECT_NE(statuses_.back().find("Are you sure you want to DELETE tagged printers ? (Y/N)"), std::string::npos);
    EXPECT_EQ(list_row_at(question, 2), five_printers::list_line(2, 2, '*'));
    EXPECT_EQ(list_row_at(question, 4), five_printers::list_line(4, 4, '*'));
    EXPECT_EQ(list_row_at(question, 3), five_printers::list_line(3, 3));

    expect_pair_of(file("quillpad.tbl"), file("quillpad.cfg"), {1, 3, 5});
    EXPECT_EQ(file("tbl.bak"), five_printers::table());
    EXPECT_EQ(file("cfg.bak"), five_printers::controls());
    EXPECT_EQ(du::utility.current_printer, 0);
    // The old printers 1, 3 and 5 are rows 1-3; the rows after them are blank.
    EXPECT_EQ(buffer_row(1), five_printers::list_line(1, 1));
    // The first argument is the row's new number and the second the old printer: printer 3 moves
    // up to row 2 and is renumbered 2.
    EXPECT_EQ(buffer_row(2), five_printers::list_line(3, 3));
    EXPECT_EQ(buffer_row(3), five_printers::list_line(5, 5));
    EXPECT_EQ(buffer_row(4), std::string(33, ' '));
    EXPECT_EQ(list_row_at(0, 1), std::string(33, ' ')) << "the list is hidden again";
}

// Whether the question comes depends on Enter having been pressed, not on a tag being left. Here
// the one tag is taken off again, the question is still asked, and Y writes both files with
// nothing dropped.
TEST_F(DeletePrinters, NothingLeftTaggedRewritesBothFilesUnchanged) {
    type("\r");           // tags 1, moves to 2
    press(sc::up);
    type("\r\x1bY");      // untags 1
    EXPECT_EQ(du::delete_printers(), 0);
    EXPECT_EQ(file("quillpad.tbl"), five_printers::table());
    EXPECT_EQ(file("quillpad.cfg"), five_printers::controls());
    EXPECT_EQ(du::utility.current_printer, 0);
}

// In the last case five Enters from Home tag printers 1 to 5, Esc ends the tagging, Y is refused
// with the error and the blank dismisses it; that is the one case returning 1. In the third, the
// second Esc and the Enter reach the question and are passed over until "n".
TEST_F(DeletePrinters, WhatEndsTheScreenWithoutAChange) {
    struct Case {
        const char* name;
        const char* keys;
        int result;
        const char* status;
    } cases[] = {
        {"Esc before any Enter", "\x1b", 0, nullptr},
        {"N at the question", "\r\x1bN", 0, "Are you sure"},
        {"Esc and Enter are no answer", "\r\x1b\x1b\rn", 0, "Are you sure"},
        {"every printer tagged", "\r\r\r\r\r\x1bY ", 1, " ERROR - Cannot delete ALL printers "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statuses_.clear();
        du::utility.current_printer = 2;
        press(sc::home);
        type(c.keys);
        EXPECT_EQ(du::delete_printers(), c.result);
        // No key may be left over, or it would be read by the next case.
        EXPECT_EQ(platform::testing::keys_left(), 0u);
        if (c.status != nullptr) {
            EXPECT_TRUE(status_showed(c.status));
        }
        EXPECT_EQ(file("quillpad.tbl"), five_printers::table());
        EXPECT_EQ(file("quillpad.cfg"), five_printers::controls());
        EXPECT_FALSE(has("tbl.bak"));
        EXPECT_EQ(du::utility.current_printer, 2);
    }
}

TEST_F(DeletePrinters, AMissingTableIsToldAndNothingIsShown) {
    std::filesystem::remove(pf_test::host_path("quillpad.tbl"));
    type(" ");
    EXPECT_EQ(du::delete_printers(), 0);
    EXPECT_TRUE(status_showed("Cannot open  Quillpad.tbl  file"));
    EXPECT_EQ(file("quillpad.cfg"), five_printers::controls());
}

TEST_F(DeletePrinters, EachFileCallFailedInTurnLeavesAMatchingPair) {
    const Bytes old_tbl = five_printers::table(), old_cfg = five_printers::controls();
    du::utility.backup.pending = false;
    press(sc::home);
    tag_printers_2_and_4();
    type("Y");
    platform::faults_clear();
    ASSERT_EQ(du::delete_printers(), 0);
    const long calls = platform::faults_call_count();
    const Bytes new_tbl = file("quillpad.tbl"), new_cfg = file("quillpad.cfg");

    for (bool from_then_on : {false, true}) {
        for (long call = 1; call <= calls + 2; ++call) {
            SCOPED_TRACE((from_then_on ? "from call " : "call ") + std::to_string(call));
            pf_test::put_pair(old_tbl, old_cfg);
            du::utility.current_printer = 0;
            press(sc::home);
            tag_printers_2_and_4();
            type("Y");
            for (int i = 0; i < 3; ++i) later(" ");  // a message for the failure
            platform::FaultPlan plan;
            plan.fail_call = call;
            plan.fail_from_then_on = from_then_on;
            platform::faults_set(plan);
            statuses_.clear();
            du::delete_printers();
            platform::faults_clear();
            later_.clear();
            while (platform::testing::keys_left() > 0) platform::key_read();
            pf_test::next_open();
            const Bytes tbl = file("quillpad.tbl"), cfg = file("quillpad.cfg");
            if (call > calls) {
                EXPECT_TRUE(tbl == new_tbl && cfg == new_cfg);
            } else if (tbl != new_tbl || cfg != new_cfg) {
                EXPECT_TRUE(tbl == old_tbl && cfg == old_cfg);
                EXPECT_TRUE(status_showed("Strike any key...")) << "a failure not told";
            }
            // (New files after a failure: with every call failing from some point on, the second
            // replace and the first one's put-back both failed, and the next open finished the pair.)
            EXPECT_EQ(platform::testing::scratch_files_left(), 0);
            if (HasFailure()) return;
        }
    }
}

// The whole screen run in a child process killed at each of its file calls, the first-save backup
// pending: the next open finds both pairs whole (the printer files and their backups), the printer
// files new only after the backups, and no scratch file.
TEST_F(DeletePrinters, AKillAtEveryFileCallLeavesMatchingPairsAtTheNextOpen) {
    const Bytes old_tbl = five_printers::table(), old_cfg = five_printers::controls();
    const Bytes old_bak(129, 'b');
    auto set_up = [&] {
        pf_test::put_pair(old_tbl, old_cfg);
        pf_test::put_file("tbl.bak", old_bak);
        pf_test::put_file("cfg.bak", old_bak);
        du::utility.backup.pending = true;
        du::utility.current_printer = 0;
        press(sc::home);
        tag_printers_2_and_4();
        type("Y");
    };
    set_up();
    platform::faults_clear();
    ASSERT_EQ(du::delete_printers(), 0);
    const long calls = platform::faults_call_count();
    const Bytes new_tbl = file("quillpad.tbl"), new_cfg = file("quillpad.cfg");
    bool seen_new = false;
    for (long call = 1; call <= calls; ++call) {
        SCOPED_TRACE("killed at call " + std::to_string(call));
        set_up();
        EXPECT_TRUE(platform::testing::run_killed_at(call, [] { du::delete_printers(); }));
        while (platform::testing::keys_left() > 0) platform::key_read();  // the child's keys
        pf_test::next_open();
        const Bytes tbl = file("quillpad.tbl"), cfg = file("quillpad.cfg");
        const Bytes tbl_bak = file("tbl.bak"), cfg_bak = file("cfg.bak");
        const bool new_backups = tbl_bak == old_tbl && cfg_bak == old_cfg;
        EXPECT_TRUE(new_backups || (tbl_bak == old_bak && cfg_bak == old_bak));
        EXPECT_TRUE((tbl == old_tbl && cfg == old_cfg) || (tbl == new_tbl && cfg == new_cfg && new_backups));
        seen_new = seen_new || tbl == new_tbl;
        EXPECT_EQ(platform::testing::scratch_files_left(), 0);
        if (HasFailure()) return;
    }
    EXPECT_TRUE(seen_new);
}

}  // namespace
