// F1 Limit Printers List: tagging the printers needed, the list cut on screen, the question, the
// destination drive, the space check and the reduced pair written there.
#include <gtest/gtest.h>

#include <functional>

#include "drivers_utility/limit_printer_list.h"
#include "drivers_utility/transfer_drivers.h"
#include "drivers_utility/utility_state.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "tests/drivers_utility/printer_screen.h"

namespace {

namespace du = drivers_utility;
namespace sc = platform::scan;
using five_printers::Bytes;
using five_printers::expect_pair_of;

// Runs the whole screen over the five printers on drive C, with A as the other drive. Each test
// queues the keys for the tagging, the question, the drive letter and any message, makes one call,
// and then compares the files. A name without a drive letter is the local pair.
class LimitPrinterList : public five_printers::Screen {
protected:
    // For the runs that write elsewhere or not at all: both local files must match the starting
    // pair byte for byte.
    static void expect_local_files_unchanged() {
        EXPECT_EQ(file("quillpad.tbl"), five_printers::table());
        EXPECT_EQ(file("quillpad.cfg"), five_printers::controls());
    }
};

TEST_F(LimitPrinterList, ToAnotherDriveTheLocalFilesStayAndTheListShowsOnlyThePrintersNeeded) {
    tag_printers_2_and_4();
    type("Y");
    type("Q ");  // no such drive
    type("A");
    EXPECT_EQ(du::limit_printer_list(), 0);
    // No key left over shows that each prompt took the answer meant for it and that no prompt was
    // skipped.
    EXPECT_EQ(platform::testing::keys_left(), 0u);

    // At the question the list holds printers 2 and 4 only, as rows 1 and 2.
    std::size_t question = 0;
    // Finds the first status line holding the question and keeps its position counted from one, so
    // that 0 can mean it was not found.
    for (std::size_t i = 0; i < statuses_.size() && question == 0; ++i)
        if (statuses_[i].find("  Is this list of Printer(s) correct ? (Y/N) ") != std::string::npos) question = i + 1;
    ASSERT_NE(question, 0u);
    EXPECT_NE(list_row_at(question, 1).find("*2.") , std::string::npos) << list_row_at(question, 1);
    EXPECT_NE(list_row_at(question, 1).find("Printer Two"), std::string::npos);
    EXPECT_NE(list_row_at(question, 2).find("Printer Four"), std::string::npos);
    // A blank third row shows that the printers left out were wiped from the window and not just
    // pushed down.
    EXPECT_EQ(list_row_at(question, 3), std::string(33, ' '));
    EXPECT_TRUE(status_showed(du::invalid_drive_text));

    expect_pair_of(file("A:quillpad.tbl"), file("A:quillpad.cfg"), {2, 4});
    expect_local_files_unchanged();
    // The local pair is not replaced here, so no backup of it is made.
    EXPECT_FALSE(has("tbl.bak"));
    EXPECT_EQ(du::utility.current_printer, 0);
}

// C is the current drive, so the reduced pair takes the place of the one it was read from. The
// backup files must hold the full five printers, which means they were written before the
// replacement.
TEST_F(LimitPrinterList, ToTheCurrentDriveTheLocalFilesAreReducedAfterTheBackup) {
    tag_printers_2_and_4();
    type("YC");
    EXPECT_EQ(du::limit_printer_list(), 0);
    expect_pair_of(file("quillpad.tbl"), file("quillpad.cfg"), {2, 4});
    EXPECT_EQ(file("tbl.bak"), five_printers::table());
    EXPECT_EQ(file("cfg.bak"), five_printers::controls());
    EXPECT_FALSE(du::utility.backup.pending);
}

// Another letter for the suite directory is the local pair too: it is backed up before it is
// reduced, and the current printer starts again at the first.
TEST_F(LimitPrinterList, ThroughAnotherLetterForTheSuiteDirectoryTheBackupIsMadeFirst) {
    // D now leads to the same host directory as C, so a comparison of drive letters alone would
    // take the local pair for a foreign one and reduce it with no backup.
    platform::drive_map('D', env_.host_dir('C'));
    du::utility.current_printer = 3;
    // The tagging keys count from the first printer, so the cursor has to be brought there first.
    press(sc::home);  // the list opens on printer 4
    tag_printers_2_and_4();
    type("YD");
    EXPECT_EQ(du::limit_printer_list(), 0);
    EXPECT_EQ(platform::testing::keys_left(), 0u);
    expect_pair_of(file("quillpad.tbl"), file("quillpad.cfg"), {2, 4});
    EXPECT_EQ(file("tbl.bak"), five_printers::table());
    EXPECT_EQ(file("cfg.bak"), five_printers::controls());
    EXPECT_FALSE(du::utility.backup.pending);
    // Printer index 3 no longer exists in a list of two, so the index must not be kept.
    EXPECT_EQ(du::utility.current_printer, 0);
}

// The pair goes only where the drive has 1000 bytes to spare beyond it: free space of exactly
// that is enough, one byte less (a sector less, as the figures count) is not.
TEST_F(LimitPrinterList, TheSpaceMarginIsAThousandBytesBeyondThePair) {
    tag_printers_2_and_4();
    type("YA");
    // A first run with room enough gives the exact bytes, and so the size, of the pair that the
    // limits below are worked out from.
    ASSERT_EQ(du::limit_printer_list(), 0);
    const Bytes new_tbl = file("A:quillpad.tbl"), new_cfg = file("A:quillpad.cfg");
    // An older controls file there counts as room, so that the margin falls on a sector.
    const long pair = static_cast<long>(new_tbl.size() + new_cfg.size());
    // Chosen so that needed + 1000 is a multiple of 512. With a pair of 700 bytes, 1700 % 512 =
    // 164, so needed is 536 and the limit 1536, three whole sectors. One byte less then rounds
    // down to two sectors.
    const long old_size = (pair + 1000) % 512;
    const long needed = pair - old_size;
    for (long spare : {0L, -1L}) {
        SCOPED_TRACE(spare);
        // The run before left a table on A, which would also count as room and shift the limit.
        EXPECT_EQ(platform::file_delete("A:quillpad.tbl"), 0);
        pf_test::put_file("A:quillpad.cfg", Bytes(static_cast<std::size_t>(old_size), 'o'));
        // put_file would leave an empty file behind, so with a size of 0 it is deleted again.
        if (old_size == 0) {
            EXPECT_EQ(platform::file_delete("A:quillpad.cfg"), 0);
        }
        statuses_.clear();
        platform::FaultPlan plan;
        plan.small_disk = platform::FaultPlan::SmallDisk{env_.host_dir('A'), 1 << 20,
                                                         static_cast<uint64_t>(needed + 1000 + spare)};
        platform::faults_set(plan);
        tag_printers_2_and_4();
        // The refusal waits for a key, so the run expected to fail gets one more.
        type(spare == 0 ? "YA" : "YA ");
        const int result = du::limit_printer_list();
        platform::faults_clear();
        EXPECT_EQ(platform::testing::keys_left(), 0u);
        if (spare == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(file("A:quillpad.tbl"), new_tbl);
            EXPECT_EQ(file("A:quillpad.cfg"), new_cfg);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(status_showed(" Insufficient disk space, Select FEWER Printers "));
            // The refusal must come before the table is created.
            EXPECT_FALSE(has("A:quillpad.tbl"));
        }
    }
}

// The older files are no use as a starting point: a table of printer 5 twice and 900 bytes of
// filler. The result must hold printers 2 and 4 only, with nothing of the old contents kept or
// added to.
TEST_F(LimitPrinterList, AnOlderPairOnTheDestinationIsReplaced) {
    pf_test::put_file("A:quillpad.tbl", five_printers::records({5, 5}));
    pf_test::put_file("A:quillpad.cfg", Bytes(900, 'o'));
    tag_printers_2_and_4();
    type("YA");
    EXPECT_EQ(du::limit_printer_list(), 0);
    expect_pair_of(file("A:quillpad.tbl"), file("A:quillpad.cfg"), {2, 4});
}

TEST_F(LimitPrinterList, WhatEndsTheScreenWithoutWritingAFile) {
    // Enter also moves the cursor down, so Up is needed to come back to printer 1. The Esc ends
    // the tagging and the blank answers the error message.
    auto untag = [] {
        type("\r");  // tags 1
        press(sc::up);
        type("\r\x1b ");  // untags it
    };
    struct Case {
        const char* name;
        std::function<void()> keys;
        // Leaving before any Enter and answering N both return 0; an empty selection and Esc at
        // the drive letter return 1.
        int result;
        const char* status;
    } cases[] = {
        {"Esc before any Enter", [] { type("\x1b"); }, 0, nullptr},
        {"tagged and untagged", untag, 1, " ERROR - You did not select a printer to install "},
        {"N at the question", [] { type("\r\x1b\x1b\rN"); }, 0, "  Is this list of Printer(s) correct ? (Y/N) "},
        {"Esc at the drive", [] { type("\r\x1bY\x1b"); }, 1, "Type Destination Drive Letter : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statuses_.clear();
        // Set to something other than 0, since a reduction of the local pair sets it to 0. Still
        // finding 3 at the end shows that no such step was taken.
        du::utility.current_printer = 3;
        press(sc::home);
        c.keys();
        EXPECT_EQ(du::limit_printer_list(), c.result);
        EXPECT_EQ(platform::testing::keys_left(), 0u);
        if (c.status != nullptr) {
            EXPECT_TRUE(status_showed(c.status));
        }
        expect_local_files_unchanged();
        EXPECT_FALSE(has("A:quillpad.tbl"));
        EXPECT_FALSE(has("A:quillpad.cfg"));
        EXPECT_EQ(du::utility.current_printer, 3);
    }
}

// With no free space the refusal comes before either file is created, so not even an empty one may
// be left on A.
TEST_F(LimitPrinterList, TooLittleSpaceOnTheDestinationWritesNothing) {
    platform::FaultPlan plan;
    plan.free_bytes = 0;
    platform::faults_set(plan);
    tag_printers_2_and_4();
    type("YA ");
    EXPECT_EQ(du::limit_printer_list(), 1);
    platform::faults_clear();
    EXPECT_TRUE(status_showed(" Insufficient disk space, Select FEWER Printers "));
    EXPECT_FALSE(has("A:quillpad.tbl"));
    EXPECT_FALSE(has("A:quillpad.cfg"));
}

// First counts the file calls of a run without faults, then repeats the run once for each call,
// failing just that call or that call and all after it. Whatever fails, the destination must end
// with the whole new pair or the whole old one, apart from the one mixed state allowed below.
TEST_F(LimitPrinterList, EachFileCallFailedInTurnLeavesAMatchingPair) {
    const Bytes old_tbl = five_printers::table(), old_cfg = five_printers::controls();
    // To the current drive (the local pair replaced) and to A: over an older pair.
    const Bytes older_tbl = five_printers::records({5}), older_cfg = Bytes(200, 'o');
    for (char drive : {'C', 'A'}) {
        SCOPED_TRACE(std::string("to ") + drive + ":");
        const std::string at = drive == 'C' ? "" : "A:";
        const Bytes before_tbl = drive == 'C' ? old_tbl : older_tbl, before_cfg = drive == 'C' ? old_cfg : older_cfg;
        // One complete run from a fresh start: it puts the files back, queues the keys, sets the
        // fault and returns the number of file calls made. Call 0 fails nothing.
        auto run = [&](long call, bool from_then_on) {
            pf_test::put_pair(old_tbl, old_cfg);
            if (drive == 'A') {
                pf_test::put_file("A:quillpad.tbl", older_tbl);
                pf_test::put_file("A:quillpad.cfg", older_cfg);
            }
            // A failed run can leave this set, which would change what the next one does.
            du::utility.backup.pending = false;
            tag_printers_2_and_4();
            type(std::string("Y") + drive);
            // Spare keys for the messages a failure brings up. How many are used depends on the
            // call that fails, so the rest are thrown away after the run.
            for (int i = 0; i < 3; ++i) later(" ");
            platform::FaultPlan plan;
            plan.fail_call = call;
            plan.fail_from_then_on = from_then_on;
            // Set only after the files are in place, so that the fault hits the screen's own calls
            // and not the preparation.
            platform::faults_set(plan);
            statuses_.clear();
            du::limit_printer_list();
            const long made = platform::faults_call_count();
            platform::faults_clear();
            later_.clear();
            while (platform::testing::keys_left() > 0) platform::key_read();
            return made;
        };
        const long calls = run(0, false);
        // Guards against a count so small that the loops below would test next to nothing.
        ASSERT_GT(calls, 10);
        const Bytes new_tbl = file(at + "quillpad.tbl"), new_cfg = file(at + "quillpad.cfg");
        expect_pair_of(new_tbl, new_cfg, {2, 4});

        for (bool from_then_on : {false, true}) {
            for (long call = 1; call <= calls; ++call) {
                SCOPED_TRACE((from_then_on ? "from call " : "call ") + std::to_string(call));
                run(call, from_then_on);
                const Bytes tbl = file(at + "quillpad.tbl"), cfg = file(at + "quillpad.cfg");
                // A new table with the old controls is accepted only when all later calls fail
                // too. After a single failure the calls that put the table back still work, so the
                // mixed state would be an error.
                if (tbl == new_tbl && cfg == before_cfg) {
                    // The table could not be put back: the printers in it still find their sections.
                    EXPECT_TRUE(from_then_on);
                } else if (tbl != new_tbl || cfg != new_cfg) {
                    // This branch also catches an old table with new controls, which is not
                    // allowed in any run. When the new pair is complete in spite of the fault, no
                    // message is asked for.
                    EXPECT_TRUE(tbl == before_tbl && cfg == before_cfg);
                    EXPECT_TRUE(status_showed("Strike any key...")) << "a failure not told";
                }
                // With A as the destination the local pair is only read, so no failure may change
                // it.
                if (drive == 'A') {
                    EXPECT_EQ(file("quillpad.tbl"), old_tbl);
                    EXPECT_EQ(file("quillpad.cfg"), old_cfg);
                }
                // Stops at the first call that goes wrong, so its trace is not buried under the
                // failures of the calls after it.
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
