// Current directory, disk figures, the printer.
#include <filesystem>
#include <string>

#include "common/disk.h"
#include "platform/dos_disk.h"
#include "platform/dos_path.h"
#include "platform/faults.h"
#include "platform/printer.h"
#include "tests/screen/fixture.h"

using namespace common;
using namespace screen;

namespace {

using DiskTest = ScreenTest;

TEST_F(DiskTest, CurrentDir) {
    EXPECT_EQ(current_dir(), "C:\\");
    std::filesystem::create_directories(env.host_dir('C') + "/FORMS/TAX");
    // The directory is named in lower case here, yet current_dir gives it back in capitals.
    ASSERT_EQ(platform::change_directory("\\forms\\tax"), 0);
    EXPECT_EQ(current_dir(), "C:\\FORMS\\TAX");
    ASSERT_TRUE(platform::set_current_drive('A'));
    // The change to \FORMS\TAX was made on C:, so A: is still at its root.
    EXPECT_EQ(current_dir(), "A:\\");
}

TEST_F(DiskTest, DiskFigures) {
    platform::FaultPlan plan;
    plan.free_bytes = 1457664;  // a 1.44M diskette's free space
    platform::faults_set(plan);
    platform::DiskFree f;
    ASSERT_EQ(platform::disk_free('C', f), 0);
    // The cluster size is cut to 16 bits before it is multiplied, so the expected figures follow
    // the same arithmetic.
    long cluster = static_cast<uint16_t>(f.sectors_per_cluster * f.bytes_per_sector);
    EXPECT_EQ(disk_size('C'), cluster * f.total_clusters);
    // '@' stands for the current drive, which is C: here.
    EXPECT_EQ(disk_size('c'), disk_size('@'));
    EXPECT_EQ(disk_free_retry('C'), cluster * f.free_clusters);
    EXPECT_EQ(disk_free_retry('@'), disk_free_retry('c'));
    EXPECT_GT(disk_free_retry('C'), 0);
    EXPECT_EQ(disk_size('Q'), 0);       // no such drive
    EXPECT_EQ(disk_free_retry('Q'), 0);
}

TEST_F(DiskTest, PrinterLinesAndFormFeed) {
    print_line("Forms list");
    print_line("");
    print_form_feed();
    platform::printer_close();
    // Each line ends in "\n\r", an empty one consists of that alone, and the form feed adds just
    // "\f". The printer is closed before the output is read.
    EXPECT_EQ(env.printed(), "Forms list\n\r\n\r\f");
}

}  // namespace
