// The backup pair made before the driver installation, and F2 on the configuration screen.
#include <sys/stat.h>

#include <optional>

#include "platform/dos_file.h"
#include "platform/faults.h"
#include "suite/setup/config_screen.h"
#include "suite/setup/printer_backup.h"
#include "tests/suite/install/driver_fixture.h"
#include "tests/suite/setup/screen_fixture.h"

using namespace setup_test;
using namespace screen;
using pf_test::get_file;
using pf_test::has_file;
using pf_test::put_file;

namespace {

// The old pair's texts differ from those the tests give the printer files, so one look at a backup
// tells whether it was replaced.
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
    // With a pair already there, the test covers replacing the backups and not just creating them.
    put_old_backups();
    put_file("quillpad.tbl", bytes("table"));
    put_file("quillpad.cfg", bytes("controls"));
    EXPECT_EQ(setup::printer_files_backup(), 0);
    EXPECT_EQ(str(get_file("TBL.BAK")), "table");
    EXPECT_EQ(str(get_file("CFG.BAK")), "controls");
}

TEST_F(BackupTest, AMissingPrinterFileKeepsTheLastGoodBackups) {
    // Each pass has just one of the two files. The result is 1 and neither backup changes, not
    // even the one whose source is there, so the pair does not end up half new.
    for (const char* present : {"quillpad.tbl", "quillpad.cfg"}) {
        put_old_backups();
        // Gone, if the case before left them.
        static_cast<void>(platform::file_delete("quillpad.tbl"));
        static_cast<void>(platform::file_delete("quillpad.cfg"));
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
    ASSERT_EQ(setup::printer_files_backup(), 0);
    // The undisturbed run tells how many file calls a backup makes; the loop then lets each of
    // them fail in turn.
    const long calls = platform::faults_call_count();
    for (long k = 1; k <= calls; ++k) {
        put_old_backups();
        platform::FaultPlan plan;
        plan.fail_call = k;
        platform::faults_set(plan);
        int result = setup::printer_files_backup();
        platform::faults_clear();
        std::string t = str(get_file("TBL.BAK")), c = str(get_file("CFG.BAK"));
        // A failed call need not fail the backup, but the result must match the files: 0 with both
        // new, anything else with both old, and no mixture of the two.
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
    EXPECT_EQ(platform::make_directory("drivers"), 0);
    put_file("drivers\\A.DRV", bytes(install_test::sample_driver("Alpha", 1)));
    put_file("quillpad.tbl", bytes("t"));
    put_file("quillpad.cfg", bytes("c"));
    // F2, tag, Esc, use the list, not add, overwrite; then leave without saving.
    push_keys({key_f2, key_enter, key_esc, 'Y', 'N', 'Y', key_esc, 'Y'});
    setup::configuration();
    // The list and its questions take the five keys after F2, so shots[6] is the first one back on
    // the configuration screen.
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(shots[0].text(11, 33, 2), "0 ");  // one byte of table: no record
    EXPECT_EQ(shots[1].text(8, 13, 5), "Alpha");  // the list over the hidden panels
    EXPECT_EQ(shots[6].text(11, 33, 2), "1 ");
    EXPECT_EQ(shots[6].text(20, 57, 4), "342 ");  // the memory panel is back
    // The backups hold the bytes from before the installation, while quillpad.tbl is now one
    // record of 129 bytes, so the copies were made first.
    EXPECT_EQ(str(get_file("TBL.BAK")), "t");
    EXPECT_EQ(str(get_file("CFG.BAK")), "c");
    EXPECT_EQ(get_file("quillpad.tbl").size(), 129u);
}

TEST_F(BackupTest, ABackupThatCannotBeMadeIsToldAndTheUserDecides) {
    EXPECT_EQ(platform::make_directory("drivers"), 0);
    put_file("drivers\\A.DRV", bytes(install_test::sample_driver("Alpha", 1)));
    const std::string question =
        "  Backup To TBL.BAK/CFG.BAK Failed - Install Without Backup Y/N? :      ESC=Exit";
    platform::FaultPlan cfg_short;
    cfg_short.disk_full_after = 1;  // the table's one byte is written, the controls file's not
    const struct {
        const char* what;
        bool read_only_tbl_bak;
        std::optional<platform::FaultPlan> plan;
        std::vector<int> answer;  // the keys at the question and after it
        std::size_t table_after;  // bytes of quillpad.tbl afterwards
    } cases[] = {
        {"read-only TBL.BAK, N", true, {}, {'N'}, 1},
        {"read-only TBL.BAK, Esc", true, {}, {key_esc}, 1},
        {"CFG.BAK not written, n", false, cfg_short, {'n'}, 1},
        {"read-only TBL.BAK, Y installs", true, {}, {'x', 'Y', key_enter, key_esc, 'Y', 'N', 'Y'}, 129},
    };
    // Refusing by N, n or Esc leaves the one-byte table alone. In the last case x is ignored, Y
    // goes on to the driver list, and the table becomes one record of 129 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shots.clear();
        put_file("quillpad.tbl", bytes("t"));
        put_file("quillpad.cfg", bytes("c"));
        put_old_backups();
        if (c.read_only_tbl_bak) {
            ASSERT_EQ(::chmod(pf_test::host_path("TBL.BAK").c_str(), 0444), 0);
        }
        push_keys({key_f2});
        for (int k : c.answer) push_keys({k});
        push_keys({key_esc, 'Y'});
        // Set only after the files are in place, because the one byte allowed is meant for the
        // backup and not for the preparations.
        if (c.plan) platform::faults_set(*c.plan);
        setup::configuration();
        platform::faults_clear();
        // An empty queue shows that the dialogue took all the keys listed; a question too few
        // would leave some over.
        EXPECT_EQ(pt::keys_left(), 0u);
        ASSERT_GE(shots.size(), 2u);
        EXPECT_EQ(shots[1].text(24, 0, 80), question);
        EXPECT_EQ(get_file("quillpad.tbl").size(), c.table_after);
        // Back in the setup menu (the Esc that leaves it).
        EXPECT_EQ(shots[shots.size() - 2].text(24, 0, 76), "  ENTER=Select Item                                                 ESC=Exit");
        ::chmod(pf_test::host_path("TBL.BAK").c_str(), 0644);
        // This holds for the CFG.BAK failure too: the table's byte had been written by then, yet
        // TBL.BAK still has its old text.
        expect_old_backups();
    }
}

TEST_F(BackupTest, WithoutPrinterFilesThereIsNothingToBackUpAndNoQuestion) {
    EXPECT_EQ(platform::make_directory("drivers"), 0);
    put_file("drivers\\A.DRV", bytes(install_test::sample_driver("Alpha", 1)));
    push_keys({key_f2, key_enter, key_esc, 'Y', 'N', 'Y', key_esc, 'Y'});
    setup::configuration();
    EXPECT_EQ(pt::keys_left(), 0u);
    // With neither printer file present, the key after F2 goes to the list and not to a question.
    EXPECT_EQ(shots[1].text(8, 13, 5), "Alpha");  // the list at once
    EXPECT_EQ(get_file("quillpad.tbl").size(), 129u);
    EXPECT_FALSE(has_file("TBL.BAK"));
}

TEST_F(BackupTest, AShorterDriverCountCoversALongerOne) {
    EXPECT_EQ(platform::make_directory("drivers"), 0);
    put_file("drivers\\A.DRV", bytes(install_test::sample_driver("Alpha", 1)));
    put_file("quillpad.tbl", pf_test::Bytes(100 * 129, 0));
    put_file("quillpad.cfg", bytes("c"));
    push_keys({key_f2, key_enter, key_esc, 'Y', 'N', 'Y', key_esc, 'Y'});
    setup::configuration();
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(shots[0].text(11, 33, 3), "100");
    // The new count is the two characters "1 ". Written alone over "100" they would leave "1 0",
    // so the third place must be blanked as well.
    EXPECT_EQ(shots[6].text(11, 33, 3), "1  ");
}
