// F8 Transfer Drivers: the drive question, the space check for both files and its message, and the
// pair written to the destination drive as one step.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivers_utility/transfer_drivers.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "printer_files/whole_file.h"
#include "tests/drivers_utility/printer_screen.h"
#include "windows/prompt.h"

namespace {

namespace du = drivers_utility;
using five_printers::Bytes;

using TransferDrivers = five_printers::Screen;

// The names in a host directory, hidden ones too (but for lock companions), sorted.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (!platform::testing::is_lock_companion(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(TransferDrivers, DriveValidTakesOnlyDrivesThatExistAndAreReady) {
    platform::drive_map('B', env_.host_dir('B') + "/no-such-dir");
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"A:", true}, {"a:", true}, {"C:", true}, {"a:X", true},
        {"B:", false},  // configured, not ready
        {"Q:", false}, {"A", false}, {"AA", false}, {"1:", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(du::drive_valid(c.name), c.valid) << c.name;
}

TEST_F(TransferDrivers, BothFilesAreCopiedUnchangedAfterTheCurrentAndAMissingDriveAreRefused) {
    type("C ");  // the current drive
    type("Q ");  // no such drive
    type("a");
    EXPECT_EQ(du::transfer_drivers(), 1);
    EXPECT_TRUE(status_showed(du::invalid_drive_text));
    EXPECT_EQ(file("A:quillpad.tbl"), five_printers::table());
    EXPECT_EQ(file("A:quillpad.cfg"), five_printers::controls());
    EXPECT_NE(platform::testing::screen_row_text(24).find("Copying   C:QUILLPAD.CFG"), std::string::npos);
    EXPECT_EQ(platform::testing::keys_left(), 0u);
}

TEST_F(TransferDrivers, EscAtTheDriveQuestionCopiesNothingAndKeepsTheInputBuffer) {
    std::snprintf(windows::input_buffer, sizeof windows::input_buffer, "kept");
    type("\x1b");
    EXPECT_EQ(du::transfer_drivers(), 0);
    EXPECT_FALSE(has("A:quillpad.tbl"));
    EXPECT_STREQ(windows::input_buffer, "kept");
}

// Room for the table alone is not enough: the check is for both files, and an earlier pair on the
// diskette stays as it was.
TEST_F(TransferDrivers, TooLittleSpaceForBothNamesTheDriveAndTheBytesNeededAndCopiesNeither) {
    pf_test::put_file("quillpad.tbl", Bytes(60000, 'T'));
    pf_test::put_file("quillpad.cfg", Bytes(10000, 'C'));
    // 60000 + 128 and 10000 + 128 for two new files, + 512.
    const long needed = 60000 + 128 + 10000 + 128 + 512;
    for (long free_bytes : {0L, 65536L}) {  // (65536: room for the table's copy alone)
        SCOPED_TRACE(free_bytes);
        statuses_.clear();
        platform::FaultPlan plan;
        plan.free_bytes = static_cast<uint64_t>(free_bytes);
        platform::faults_set(plan);
        type("A");
        later(" ");  // the message discards what was typed ahead
        EXPECT_EQ(du::transfer_drivers(), 1);
        platform::faults_clear();
        EXPECT_TRUE(status_showed("No disk space on A:. " + std::to_string(needed) + " Needed. " +
                                  std::to_string(free_bytes) + " bytes left."));
        EXPECT_FALSE(has("A:quillpad.tbl"));
        EXPECT_FALSE(has("A:quillpad.cfg"));
    }
    // An earlier pair there counts with its sizes; with too little room it stays.
    const Bytes earlier_tbl(129, 'E'), earlier_cfg(200, 'F');
    pf_test::put_file("A:quillpad.tbl", earlier_tbl);
    pf_test::put_file("A:quillpad.cfg", earlier_cfg);
    platform::FaultPlan plan;
    plan.free_bytes = 65536;
    platform::faults_set(plan);
    type("A");
    later(" ");
    statuses_.clear();
    EXPECT_EQ(du::transfer_drivers(), 1);
    platform::faults_clear();
    EXPECT_TRUE(status_showed("No disk space on A:. " + std::to_string(needed - 256 - 129 - 200) + " Needed."));
    EXPECT_EQ(file("A:quillpad.tbl"), earlier_tbl);
    EXPECT_EQ(file("A:quillpad.cfg"), earlier_cfg);
}

// The pair needs 512 bytes to spare beyond both copies (and 128 for each new directory entry):
// free space of exactly that is enough, one byte less (a sector less, as the figures count) is not.
TEST_F(TransferDrivers, TheSpaceMarginIsFiveHundredAndTwelveBytesBeyondThePair) {
    const Bytes table(2048 - 512 - 128 - 128 - 300, 'T'), controls(300, 'C');
    pf_test::put_file("quillpad.tbl", table);
    pf_test::put_file("quillpad.cfg", controls);
    for (long spare : {0L, -1L}) {
        SCOPED_TRACE(spare);
        statuses_.clear();
        // What the case before copied.
        static_cast<void>(platform::file_delete("A:quillpad.tbl"));
        static_cast<void>(platform::file_delete("A:quillpad.cfg"));
        platform::FaultPlan plan;
        plan.small_disk = platform::FaultPlan::SmallDisk{env_.host_dir('A'), 1 << 20, static_cast<uint64_t>(2048 + spare)};
        platform::faults_set(plan);
        if (spare != 0) later(" ");  // the message discards what was typed ahead
        const int copied = du::copy_pair_to_drive('A', "C:QUILLPAD.TBL");
        platform::faults_clear();
        EXPECT_EQ(platform::testing::keys_left(), 0u);
        if (spare == 0) {
            EXPECT_EQ(copied, 1);
            EXPECT_EQ(file("A:quillpad.tbl"), table);
            EXPECT_EQ(file("A:quillpad.cfg"), controls);
        } else {
            EXPECT_EQ(copied, 0);
            EXPECT_TRUE(status_showed("No disk space on A:. 2048 Needed. 1536 bytes left."));
            EXPECT_FALSE(has("A:quillpad.tbl"));
            EXPECT_FALSE(has("A:quillpad.cfg"));
        }
    }
}

TEST_F(TransferDrivers, APairThatCannotBeWrittenIsToldAndTheEarlierPairStays) {
    const Bytes earlier_tbl(700, 'E'), earlier_cfg(300, 'F');
    platform::FaultPlan cannot_create, disk_full, cannot_rename;
    cannot_create.fail_create = true;
    disk_full.disk_full_after = 100;
    cannot_rename.fail_rename = true;
    struct Case {
        const char* name;
        platform::FaultPlan plan;
    } cases[] = {{"cannot create", cannot_create}, {"disk full", disk_full}, {"cannot rename", cannot_rename}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statuses_.clear();
        pf_test::put_file("A:quillpad.tbl", earlier_tbl);
        pf_test::put_file("A:quillpad.cfg", earlier_cfg);
        type(" ");
        platform::faults_set(c.plan);
        EXPECT_EQ(du::copy_pair_to_drive('A', "C:QUILLPAD.TBL"), 0);
        platform::faults_clear();
        EXPECT_TRUE(status_showed("  Cannot write  A:QUILLPAD.TBL  - nothing was changed there "));
        EXPECT_EQ(file("A:quillpad.tbl"), earlier_tbl);
        EXPECT_EQ(file("A:quillpad.cfg"), earlier_cfg);
        EXPECT_EQ(names_in(env_.host_dir('A')), (std::vector<std::string>{"QUILLPAD.CFG", "QUILLPAD.TBL"}))
            << "no scratch file left";
        EXPECT_EQ(platform::testing::keys_left(), 0u);
    }
    // A missing source copies nothing, not even the other file.
    std::filesystem::remove(pf_test::host_path("quillpad.cfg"));
    type(" ");
    EXPECT_EQ(du::copy_pair_to_drive('A', "C:QUILLPAD.TBL"), 0);
    EXPECT_TRUE(status_showed("  Cannot read  C:QUILLPAD.CFG "));
    EXPECT_EQ(file("A:quillpad.tbl"), earlier_tbl);
}

// F8 killed at each of its file calls in a child process: the diskette's next open finds its old
// pair or the new one, byte for byte, and no scratch file.
TEST_F(TransferDrivers, AKillAtEveryFileCallLeavesTheOldOrTheNewPairOnTheDiskette) {
    const Bytes earlier_tbl(129, 'E'), earlier_cfg(200, 'F');
    auto set_up = [&] {
        pf_test::put_file("A:quillpad.tbl", earlier_tbl);
        pf_test::put_file("A:quillpad.cfg", earlier_cfg);
        type("A");
    };
    set_up();
    platform::faults_clear();
    ASSERT_EQ(du::transfer_drivers(), 1);
    const long calls = platform::faults_call_count();
    bool seen_new = false;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed at call " + std::to_string(k));
        set_up();
        EXPECT_TRUE(platform::testing::run_killed_at(k, [] { du::transfer_drivers(); }));
        while (platform::testing::keys_left() > 0) platform::key_read();
        printer_files::printer_files_recover("A:");
        const Bytes t = file("A:quillpad.tbl"), c = file("A:quillpad.cfg");
        const bool now_new = t == five_printers::table() && c == five_printers::controls();
        EXPECT_TRUE(now_new || (t == earlier_tbl && c == earlier_cfg));
        seen_new = seen_new || now_new;
        EXPECT_EQ(platform::testing::scratch_files_left(), 0);
        if (HasFailure()) return;
    }
    EXPECT_TRUE(seen_new);
}

// A real small disk as drive A: the space check and a copy that fills it.
TEST_F(TransferDrivers, ARealSmallDiskette) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    char templ[] = "/tmp/qp-drv-a-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string dir = templ;
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0) {
        std::filesystem::remove(dir);
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    platform::drive_map('A', dir);

    // Both files fit on the empty disk.
    type("A");
    EXPECT_EQ(du::transfer_drivers(), 1);
    EXPECT_EQ(file("A:quillpad.tbl"), five_printers::table());
    EXPECT_EQ(file("A:quillpad.cfg"), five_printers::controls());

    // A table of 10,000 bytes does not fit in what is left: the message, and the pair there stays.
    const Bytes big(10000, 'B');
    pf_test::put_file("quillpad.tbl", big);
    statuses_.clear();
    type("A");
    later(" ");
    EXPECT_EQ(du::transfer_drivers(), 1);
    EXPECT_TRUE(status_showed("No disk space on A:. "));
    EXPECT_EQ(file("A:quillpad.tbl"), five_printers::table());
    EXPECT_EQ(file("A:quillpad.cfg"), five_printers::controls());

    // Even with the space check passed (an older table of the same size there), the disk cannot
    // hold the new copy beside the old one: told, and what was there stays as it was.
    const Bytes old(10000, 'O');
    std::filesystem::remove(dir + "/QUILLPAD.CFG");
    pf_test::put_file("A:quillpad.tbl", old);
    statuses_.clear();
    type(" ");
    EXPECT_EQ(du::copy_pair_to_drive('A', "C:QUILLPAD.TBL"), 0);
    EXPECT_TRUE(status_showed("  Cannot write  A:QUILLPAD.TBL "));
    EXPECT_EQ(file("A:quillpad.tbl"), old);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"QUILLPAD.TBL"}) << "no scratch file left";

    platform::drive_map('A', env_.host_dir('A'));
    umount2(dir.c_str(), MNT_DETACH);
    std::filesystem::remove(dir);
}

}  // namespace
