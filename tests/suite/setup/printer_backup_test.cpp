// The backup pair made before the driver installation, and F2 on the configuration screen.
#include "platform/dos_file.h"
#include "platform/faults.h"
#include "suite/setup/config_screen.h"
#include "suite/setup/printer_backup.h"
#include "tests/suite/install/driver_fixture.h"
#include "tests/suite/setup/screen_fixture.h"

using namespace setup_test;
using pf_test::get_file;
using pf_test::has_file;
using pf_test::put_file;

namespace {

// The old backups hold texts that no test uses for the printer files, so a backup that was
// replaced, even only one of the two, shows up in the comparison.
class BackupTest : public ScreenTest {
protected:
    void put_old_backups() {
        put_file("TBL.BAK", bytes("old table"));
        put_file("CFG.BAK", bytes("old controls"));
    }
    void expect_old_backups() {
        EXPECT_EQ(str(get_file("TBL.BAK")), "old table");
        EXPECT_EQ(str(get_file("CFG.BAK")), "old controls");
    }
};

}  // namespace

TEST_F(BackupTest, CopiesBothPrinterFiles) {
    put_old_backups();
    put_file("quillpad.tbl", bytes("table"));
    put_file("quillpad.cfg", bytes("controls"));
    EXPECT_EQ(setup::printer_files_backup(), 0);
    EXPECT_EQ(str(get_file("TBL.BAK")), "table");
    EXPECT_EQ(str(get_file("CFG.BAK")), "controls");
}

TEST_F(BackupTest, AMissingPrinterFileKeepsTheLastGoodBackups) {
    // Each pass leaves just one of the two source files, so both orders of absence are tried. The
    // backups are written anew each time, and neither may change even though one source could have
    // been copied.
    for (const char* present : {"quillpad.tbl", "quillpad.cfg"}) {
        put_old_backups();
        platform::file_delete("quillpad.tbl");
        platform::file_delete("quillpad.cfg");
        put_file(present, bytes("only one"));
        EXPECT_EQ(setup::printer_files_backup(), 1) << present;
        expect_old_backups();
    }
}

TEST_F(BackupTest, AFailureAtAnyFileCallKeepsTheOldPair) {
    put_file("quillpad.tbl", bytes("table"));
    put_file("quillpad.cfg", bytes("controls"));
    put_old_backups();
    platform::faults_clear();
    // This run without faults measures how many file calls a backup makes. The loop then fails
    // call 1, call 2 and so on up to that number, so it follows the code if its number of calls
    // changes.
    ASSERT_EQ(setup::printer_files_backup(), 0);
    const long calls = platform::faults_call_count();
    for (long k = 1; k <= calls; ++k) {
        // The old pair is restored before the fault is armed, so that the fault strikes inside the
        // backup and not in this preparation.
        put_old_backups();
        platform::FaultPlan plan;
        plan.fail_call = k;
        platform::faults_set(plan);
        int result = setup::printer_files_backup();
        platform::faults_clear();
        std::string t = str(get_file("TBL.BAK")), c = str(get_file("CFG.BAK"));
        // A failed call need not fail the whole backup, so both results are allowed. What must
        // hold is that the pair stays together: both new on 0, both old otherwise, never one of
        // each.
        if (result == 0) {
            EXPECT_EQ(t, "table") << k;
            EXPECT_EQ(c, "controls") << k;
        } else {
            EXPECT_EQ(t, "old table") << k;
            EXPECT_EQ(c, "old controls") << k;
        }
    }
}

TEST_F(BackupTest, ChoosePrintersBacksUpInstallsAndCountsAgain) {
    platform::make_directory("drivers");
    put_file("drivers\\A.DRV", bytes(install_test::sample_driver("Alpha", 1)));
    put_file("quillpad.tbl", bytes("t"));
    put_file("quillpad.cfg", bytes("c"));
    // F2, tag, Esc, use the list, not add, overwrite; then leave without saving.
    push_keys({key_f2, key_enter, key_esc, 'Y', 'N', 'Y', key_esc, 'Y'});
    setup::configuration();
    // One shot is taken before each key is read, so shot 0 precedes F2 and shot 6 precedes the
    // second Esc, when the installation is over.
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(shots[0].text(11, 33, 2), "0 ");  // one byte of table: no record
    EXPECT_EQ(shots[1].text(8, 13, 5), "Alpha");  // the list over the hidden panels
    EXPECT_EQ(shots[6].text(11, 33, 2), "1 ");
    EXPECT_EQ(shots[6].text(20, 57, 4), "342 ");  // the memory panel is back
    EXPECT_EQ(str(get_file("TBL.BAK")), "t");
    EXPECT_EQ(str(get_file("CFG.BAK")), "c");
    // One installed driver is one record of 129 bytes; the single byte that was there before is
    // gone.
    EXPECT_EQ(get_file("quillpad.tbl").size(), 129u);
}

TEST_F(BackupTest, AShorterDriverCountCoversALongerOne) {
    platform::make_directory("drivers");
    put_file("drivers\\A.DRV", bytes(install_test::sample_driver("Alpha", 1)));
    // The table is 100 records of 129 bytes, so the screen first counts 100.
    put_file("quillpad.tbl", pf_test::Bytes(100 * 129, 0));
    put_file("quillpad.cfg", bytes("c"));
    push_keys({key_f2, key_enter, key_esc, 'Y', 'N', 'Y', key_esc, 'Y'});
    setup::configuration();
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(shots[0].text(11, 33, 3), "100");
    // The new count must be written with blanks after it. A bare 1 would replace only the first
    // digit and leave "100" on the screen.
    EXPECT_EQ(shots[6].text(11, 33, 3), "1  ");
}
