// F8 Transfer Drivers: the drive question, the space check and its message, and copies that go
// through a scratch file on the destination drive.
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
#include "tests/drivers_utility/printer_screen.h"
#include "windows/prompt.h"

namespace {

namespace du = drivers_utility;
using five_printers::Bytes;

using TransferDrivers = five_printers::Screen;

// The names in a host directory, hidden ones too, sorted.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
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

TEST_F(TransferDrivers, TooLittleSpaceNamesTheDriveAndTheBytesNeededAndTheControlsFileIsStillTried) {
    pf_test::put_file("quillpad.tbl", Bytes(3000, 'T'));
    platform::FaultPlan plan;
    plan.free_bytes = 0;
    platform::faults_set(plan);
    type("A");
    later(" ");  // the message discards what was typed ahead
    later(" ");
    EXPECT_EQ(du::transfer_drivers(), 1);
    platform::faults_clear();
    // 3000 + 128 for a new file, + 512.
    EXPECT_TRUE(status_showed("No disk space on A:. 3640 Needed. 0 bytes left."));
    const long cfg_needed = static_cast<long>(five_printers::controls().size()) + 128 + 512;
    EXPECT_TRUE(status_showed("No disk space on A:. " + std::to_string(cfg_needed) + " Needed."));
    EXPECT_FALSE(has("A:quillpad.tbl"));
    EXPECT_FALSE(has("A:quillpad.cfg"));
}

// A copy needs 512 bytes to spare beyond the file (and 128 for a new directory entry): free
// space of exactly that is enough, one byte less (a sector less, as the figures count) is not.
TEST_F(TransferDrivers, TheSpaceMarginIsFiveHundredAndTwelveBytesBeyondTheCopy) {
    const Bytes table(2048 - 512 - 128, 'T');
    pf_test::put_file("quillpad.tbl", table);
    for (long spare : {0L, -1L}) {
        SCOPED_TRACE(spare);
        statuses_.clear();
        static_cast<void>(platform::file_delete("A:quillpad.tbl"));  // what the case before copied
        platform::FaultPlan plan;
        plan.small_disk = platform::FaultPlan::SmallDisk{env_.host_dir('A'), 1 << 20, static_cast<uint64_t>(2048 + spare)};
        platform::faults_set(plan);
        if (spare != 0) later(" ");  // the message discards what was typed ahead
        const int copied = du::copy_to_drive('A', "C:QUILLPAD.TBL");
        platform::faults_clear();
        EXPECT_EQ(platform::testing::keys_left(), 0u);
        if (spare == 0) {
            EXPECT_EQ(copied, 1);
            EXPECT_EQ(file("A:quillpad.tbl"), table);
        } else {
            EXPECT_EQ(copied, 0);
            EXPECT_TRUE(status_showed("No disk space on A:. 2048 Needed. 1536 bytes left."));
            EXPECT_FALSE(has("A:quillpad.tbl"));
        }
    }
}

TEST_F(TransferDrivers, ACopyThatCannotBeMadeIsToldAndAnEarlierCopyStays) {
    const Bytes earlier(700, 'E');
    platform::FaultPlan cannot_create, disk_full, cannot_rename;
    cannot_create.fail_create = true;
    disk_full.disk_full_after = 100;
    cannot_rename.fail_rename = true;
    struct Case {
        const char* name;
        platform::FaultPlan plan;
        const char* message;
    } cases[] = {
        {"cannot create", cannot_create, "  Cannot create  A:QUILLPAD.TBL "},
        {"disk full", disk_full, "  Cannot write  A:QUILLPAD.TBL "},
        {"cannot rename", cannot_rename, "  Cannot write  A:QUILLPAD.TBL "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statuses_.clear();
        pf_test::put_file("A:quillpad.tbl", earlier);
        type(" ");
        platform::faults_set(c.plan);
        EXPECT_EQ(du::copy_to_drive('A', "C:QUILLPAD.TBL"), 0);
        platform::faults_clear();
        EXPECT_TRUE(status_showed(c.message));
        EXPECT_EQ(file("A:quillpad.tbl"), earlier);
        EXPECT_EQ(names_in(env_.host_dir('A')), std::vector<std::string>{"QUILLPAD.TBL"}) << "no scratch file left";
        EXPECT_EQ(platform::testing::keys_left(), 0u);
    }
    EXPECT_EQ(du::copy_to_drive('A', "C:NOSUCH.TBL"), 0) << "a missing source";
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

    // A table of 10,000 bytes does not fit in what is left: the message, and the copy there stays.
    const Bytes big(10000, 'B');
    pf_test::put_file("quillpad.tbl", big);
    statuses_.clear();
    type("A");
    later(" ");
    EXPECT_EQ(du::transfer_drivers(), 1);
    EXPECT_TRUE(status_showed("No disk space on A:. "));
    EXPECT_EQ(file("A:quillpad.tbl"), five_printers::table());

    // Even with the space check passed (an older table of the same size there), the disk cannot
    // hold the new copy beside the old one: told, and the old copy stays whole.
    const Bytes old(10000, 'O');
    std::filesystem::remove(dir + "/QUILLPAD.CFG");
    pf_test::put_file("A:quillpad.tbl", old);
    statuses_.clear();
    type(" ");
    EXPECT_EQ(du::copy_to_drive('A', "C:QUILLPAD.TBL"), 0);
    EXPECT_TRUE(status_showed("  Cannot write  A:QUILLPAD.TBL "));
    EXPECT_EQ(file("A:quillpad.tbl"), old);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"QUILLPAD.TBL"}) << "no scratch file left";

    platform::drive_map('A', env_.host_dir('A'));
    umount2(dir.c_str(), MNT_DETACH);
    std::filesystem::remove(dir);
}

}  // namespace
