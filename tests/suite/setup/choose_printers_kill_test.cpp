// F2 Choose Printers overwriting the installed printers, the whole screen run in a child process
// killed at each of its file calls: at the next open the backup pair and the printer files are
// each whole, old or new byte for byte, the printer files new only once the backups are, and no
// scratch file is left.
#include "platform/dos_file.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "suite/setup/config_screen.h"
#include "tests/suite/install/driver_fixture.h"
#include "tests/suite/setup/screen_fixture.h"

using namespace setup_test;
using namespace screen;
using pf_test::Bytes;
using pf_test::get_file;
using pf_test::put_file;

namespace {

using ChoosePrinters = ScreenTest;

TEST_F(ChoosePrinters, AKillAtEveryFileCallOfAnOverwriteLeavesMatchingPairsAtTheNextOpen) {
    ASSERT_EQ(platform::make_directory("drivers"), 0);
    put_file("drivers\\A.DRV", bytes(install_test::sample_driver("Alpha", 1)));
    const Bytes old_tbl = bytes("old table"), old_cfg = bytes("old controls");
    const Bytes old_tbl_bak = bytes("old TBL.BAK"), old_cfg_bak = bytes("old CFG.BAK");
    auto set_up = [&] {
        while (platform::testing::keys_left() > 0) platform::key_read();
        put_file("quillpad.tbl", old_tbl);
        put_file("quillpad.cfg", old_cfg);
        put_file("TBL.BAK", old_tbl_bak);
        put_file("CFG.BAK", old_cfg_bak);
        // F2, tag, Esc, use the list, not add, overwrite; then leave without saving.
        push_keys({key_f2, key_enter, key_esc, 'Y', 'N', 'Y', key_esc, 'Y'});
    };
    set_up();
    platform::faults_clear();
    setup::configuration();
    const long calls = platform::faults_call_count();
    const Bytes new_tbl = get_file("quillpad.tbl"), new_cfg = get_file("quillpad.cfg");
    ASSERT_EQ(new_tbl.size(), 129u);
    ASSERT_EQ(get_file("TBL.BAK"), old_tbl);

    bool seen_new = false;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed at call " + std::to_string(k));
        set_up();
        EXPECT_TRUE(platform::testing::run_killed_at(k, [] { setup::configuration(); }));
        pf_test::next_open();
        const Bytes tbl = get_file("quillpad.tbl"), cfg = get_file("quillpad.cfg");
        const Bytes tbl_bak = get_file("TBL.BAK"), cfg_bak = get_file("CFG.BAK");
        const bool new_backups = tbl_bak == old_tbl && cfg_bak == old_cfg;
        EXPECT_TRUE(new_backups || (tbl_bak == old_tbl_bak && cfg_bak == old_cfg_bak));
        EXPECT_TRUE((tbl == old_tbl && cfg == old_cfg) || (tbl == new_tbl && cfg == new_cfg && new_backups));
        seen_new = seen_new || tbl == new_tbl;
        EXPECT_EQ(platform::testing::scratch_files_left(), 0);
        if (HasFailure()) return;
    }
    EXPECT_TRUE(seen_new);
}

}  // namespace
