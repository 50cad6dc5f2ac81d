// Current directory, disk figures, copying into a directory, the printer.
#include <filesystem>
#include <string>

#include "fixture.h"
#include "platform/dos_disk.h"
#include "platform/dos_path.h"
#include "platform/printer.h"
#include "platform/faults.h"
#include "screen/disk.h"

namespace {

using DiskTest = ScreenTest;

TEST_F(DiskTest, CurrentDir) {
    // The root keeps its trailing backslash; a subdirectory, as below, has none.
    EXPECT_EQ(current_dir(), "C:\\");
    std::filesystem::create_directories(env.host_dir('C') + "/FORMS/TAX");
    ASSERT_EQ(platform::change_directory("\\forms\\tax"), 0);
    EXPECT_EQ(current_dir(), "C:\\FORMS\\TAX");
    ASSERT_TRUE(platform::set_current_drive('A'));
    // Each drive has its own current directory, so A: is still at its root after the change on C:.
    EXPECT_EQ(current_dir(), "A:\\");
}

TEST_F(DiskTest, DiskFigures) {
    platform::FaultPlan plan;
    plan.free_bytes = 1457664;  // a 1.44M diskette's free space
    platform::faults_set(plan);
    platform::DiskFree f;
    ASSERT_EQ(platform::disk_free('C', f), 0);
    // The expected figures use a cluster size cut to 16 bits: 128 sectors of 512 bytes would count
    // as 0, not 65536.
    long cluster = static_cast<uint16_t>(f.sectors_per_cluster * f.bytes_per_sector);
    EXPECT_EQ(disk_size('C'), cluster * f.total_clusters);
    // '@' stands for the current drive, here C:, and drive letters work in either case.
    EXPECT_EQ(disk_size('c'), disk_size('@'));
    EXPECT_EQ(disk_free_retry('C'), cluster * f.free_clusters);
    EXPECT_EQ(disk_free_retry('@'), disk_free_retry('c'));
    EXPECT_GT(disk_free_retry('C'), 0);
    EXPECT_EQ(disk_size('Q'), 0);       // no such drive
    EXPECT_EQ(disk_free_retry('Q'), 0);
}

TEST_F(DiskTest, CopyFileToDir) {
    std::string data(40000, '\0');
    // The pattern runs through all 256 byte values, so a copy that treated NUL or line ends
    // specially would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    write_file("TAXES.FRM", data);
    std::filesystem::create_directories(env.host_dir('A') + "/BACK");
    // Blanks around the directory are dropped, and a backslash is put before the file name where
    // the directory lacks one.
    EXPECT_EQ(copy_file_to_dir(" A:\\BACK ", "C:\\TAXES.FRM"), 0);
    EXPECT_EQ(read_file("BACK/TAXES.FRM", 'A'), data);
    EXPECT_EQ(copy_file_to_dir("A:", "C:TAXES.FRM"), 0);  // the name after the ":"
    EXPECT_EQ(read_file("TAXES.FRM", 'A'), data);
    EXPECT_EQ(copy_file_to_dir("C:\\", "TAXES.FRM"), 0);  // onto itself: unchanged
    EXPECT_EQ(read_file("TAXES.FRM"), data);
    EXPECT_FALSE(std::filesystem::exists(env.host_dir('A') + "/QPCOPY.$$$"));

    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\MISSING.FRM"), -1);
    // A refused allocation ends in the same -1 as a missing source.
    pt::memory_refuse(1);
    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\TAXES.FRM"), -1);
}

TEST_F(DiskTest, FullDiskKeepsTheOldTargetAndLeavesNoPartialFile) {
    write_file("TAXES.FRM", std::string(40000, 'n'));
    write_file("TAXES.FRM", "old contents", 'A');
    platform::FaultPlan plan;
    // The limit is half of the 40000 bytes, so the disk fills up in the middle of the copy. The
    // old target can only survive if it is not overwritten before the new bytes are complete.
    plan.disk_full_after = 20000;
    platform::faults_set(plan);
    EXPECT_EQ(copy_file_to_dir("A:\\", "C:\\TAXES.FRM"), -1);
    platform::faults_clear();
    EXPECT_EQ(read_file("TAXES.FRM", 'A'), "old contents");
    EXPECT_FALSE(std::filesystem::exists(env.host_dir('A') + "/QPCOPY.$$$"));

    platform::faults_set(plan);
    EXPECT_EQ(copy_file_to_dir("B:\\", "C:\\TAXES.FRM"), -1);
    platform::faults_clear();
    // B: had no target beforehand, so an empty drive rules out both a cut-off TAXES.FRM and a
    // leftover scratch file.
    EXPECT_TRUE(std::filesystem::is_empty(env.host_dir('B')));
}

TEST_F(DiskTest, TargetThatCannotBeCreatedSaysSoAndWaitsForAKey) {
    write_file("TAXES.FRM", "x");
    push_key('x');
    EXPECT_EQ(copy_file_to_dir("A:\\NODIR", "C:\\TAXES.FRM"), -1);
    // The key pushed above is used up, which shows that the message waited for it.
    EXPECT_EQ(pt::keys_left(), 0u);
    std::string screen = pt::screen_dump();
    EXPECT_NE(screen.find("Unable to open file"), std::string::npos) << screen;
}

TEST_F(DiskTest, PrinterLinesAndFormFeed) {
    print_line("Forms list");
    print_line("");
    print_form_feed();
    platform::printer_close();
    // Each line ends in line feed, then carriage return, even an empty one; the form feed adds no
    // line end.
    EXPECT_EQ(env.printed(), "Forms list\n\r\n\r\f");
}

}  // namespace
