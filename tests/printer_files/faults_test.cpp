// Every rewrite under injected faults and on a really full disk: a failed operation leaves both
// printer files exactly as they were, a successful one leaves the new state.
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/dos_path.h"
#include "platform/faults.h"
#include "platform/testing.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "printer_files/whole_file.h"
#include "tests/harness/scratch_dir.h"
#include "tests/printer_files/installation.h"

using namespace printer_files;
using namespace pf_test;

namespace {

// One rewrite to be run against a fresh installation of three printers. A result of 0 or more
// means success and a negative one failure, and each operation must change at least one of the two
// files, or the tests could not tell old from new.
struct Operation {
    const char* name;
    std::function<int(FirstSaveBackup&)> run;
};

// The table and controls operations are listed on their own and as the pairs printer_copy and
// printer_delete. The lambdas that use edited_record hold a copy of it, so they stay valid after
// this function returns.
std::vector<Operation> operations() {
    auto edited_record = [] {
        PrinterRecord r = record_decode(installer_record("Edited", 2, 0xF00F).data());
        return r;
    };
    return {
        {"table_write_record", [=](FirstSaveBackup& b) { return table_write_record(2, edited_record(), b); }},
        {"table_append_record", [=](FirstSaveBackup& b) { return table_append_record(edited_record(), b); }},
        {"table_remove_records", [](FirstSaveBackup& b) { int c = 0; return table_remove_records({2}, b, c); }},
        {"controls_write_head", [](FirstSaveBackup& b) {
             PrinterControls h;
             h.words.fill(0x4242);
             return controls_write_head(2, h, b);
         }},
        {"controls_save_section", [](FirstSaveBackup& b) {
             ControlsView v;
             // The open makes file calls too, so an injected fault may hit it. Its error is handed
             // back at once, because saving a view that was never filled would write a wrong
             // section.
             if (int rc = controls_open(2, true, v); rc < 0) return rc;
             v.section.codes[33].length = 3;
             v.section.regular[99] = 'z';
             return controls_save_section(2, v.section, b);
         }},
        {"controls_append_copy", [](FirstSaveBackup& b) { return controls_append_copy(1, b); }},
        {"controls_remove_sections", [](FirstSaveBackup& b) { return controls_remove_sections({2}, b); }},
        {"printer_copy", [](FirstSaveBackup& b) { return printer_copy(2, "Copied", b); }},
        {"printer_delete", [](FirstSaveBackup& b) { int c = 0; return printer_delete({1, 3}, b, c); }},
    };
}

}  // namespace

using Faults = PrinterFilesTest;

// Runs each operation once without faults to learn its number of file calls and its new state,
// then repeats it with a fault at each call in turn. Success must go with the new files and
// failure with the old ones; one new file beside one old file never passes.
TEST_F(Faults, EachFileCallFailedInTurnLeavesTheOldOrTheNewState) {
    const Installation in = make_installation(3);
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        install(in);
        backup.pending = false;
        platform::faults_clear();
        ASSERT_GE(op.run(backup), 0);
        const long calls = platform::faults_call_count();
        const Bytes new_tbl = get_file("quillpad.tbl"), new_cfg = get_file("quillpad.cfg");
        // If the operation changed nothing, the old and new states would be equal and every check
        // below would pass without proving anything.
        ASSERT_TRUE(new_tbl != in.tbl || new_cfg != in.cfg);

        for (bool pending : {false, true}) {
            for (bool from_then_on : {false, true}) {
                // The count was taken with no backup pending, and a pending one adds calls of its
                // own, so the loop goes 12 further. A fault placed beyond the last call never
                // strikes; the run then succeeds and is checked against the new state.
                for (long call = 1; call <= calls + 12; ++call) {
                    SCOPED_TRACE(std::string(pending ? "backup pending, " : "") + (from_then_on ? "from call " : "call ") +
                                 std::to_string(call));
                    install(in);
                    backup.pending = pending;
                    platform::FaultPlan plan;
                    plan.fail_call = call;
                    // False fails a single call and lets the clean-up work; true fails all later
                    // calls as well, so the operation cannot repair anything itself.
                    plan.fail_from_then_on = from_then_on;
                    platform::faults_set(plan);
                    int rc = op.run(backup);
                    // The faults must be off before next_open, whose recovery needs working file
                    // calls. The files are read only after that, since what counts is what the
                    // user finds at the next start.
                    platform::faults_clear();
                    next_open();
                    Bytes tbl = get_file("quillpad.tbl"), cfg = get_file("quillpad.cfg");
                    if (rc >= 0) {
                        EXPECT_TRUE(tbl == new_tbl && cfg == new_cfg) << "success reported, files not the new state";
                    } else if (from_then_on && tbl == new_tbl && cfg == new_cfg) {
                        // The second file's replace and the first one's put-back both failed: the
                        // next open finished the pair.
                    } else {
                        EXPECT_TRUE(tbl == in.tbl && cfg == in.cfg) << "failure " << rc << " changed a file";
                    }
                    expect_no_scratch();
                    // Stops at the first bad case, whose operation and call number the traces
                    // name, instead of repeating the failure for the rest of the loops.
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// Every operation that writes both printer files, or both backups, killed at each of its file
// calls in a child process: the next open finds each pair whole, old or new byte for byte, a new
// printer pair only after new backups, and no scratch file on any drive.
TEST_F(Faults, AKillAtEveryFileCallOfAPairWriteLeavesMatchingPairsAtTheNextOpen) {
    const Installation in = make_installation(3), other = make_installation(2);
    // These bytes differ from any backup made of the installation, so an old backup can be told
    // from a new one.
    const Bytes old_tbl_bak(129, 'b'), old_cfg_bak(300, 'k');
    // Puts all three pairs back to their starting contents. It has to run before each kill,
    // because the previous round may have left any of them changed.
    auto set_up = [&] {
        install(in);
        put_file("tbl.bak", old_tbl_bak);
        put_file("cfg.bak", old_cfg_bak);
        put_file("A:quillpad.tbl", other.tbl);
        put_file("A:quillpad.cfg", other.cfg);
    };
    struct Case {
        const char* name;
        bool backup_pending;
        // Returns nothing, since a killed process has no result to give; the outcome is judged
        // from the files alone.
        std::function<void(FirstSaveBackup&)> run;
    };
    const Case cases[] = {
        {"printer_copy", false, [](FirstSaveBackup& b) { printer_copy(2, "Copied", b); }},
        {"printer_delete", false, [](FirstSaveBackup& b) { int c = 0; printer_delete({1, 3}, b, c); }},
        {"printer_delete after the first-save backup", true,
         [](FirstSaveBackup& b) { int c = 0; printer_delete({2}, b, c); }},
        {"table_backup", true, [](FirstSaveBackup& b) { table_backup(b); }},
        {"printer_pair_write to A:", false,
         [&](FirstSaveBackup&) { printer_pair_write("A:", in.tbl, slice(in.cfg, 0, in.cfg.size())); }},
        {"printer_pair_write here", false, [&](FirstSaveBackup&) { printer_pair_write("", other.tbl, other.cfg); }},
    };
    // The order matters: the checks below use index 0 for the printer files and index 1 for their
    // backups.
    const char* const pairs[][2] = {{"quillpad.tbl", "quillpad.cfg"}, {"tbl.bak", "cfg.bak"},
                                    {"A:quillpad.tbl", "A:quillpad.cfg"}};
    using State = std::vector<std::pair<Bytes, Bytes>>;
    auto state = [&] {
        State s;
        for (const auto& p : pairs) s.emplace_back(get_file(p[0]), get_file(p[1]));
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up();
        const State before = state();
        backup.pending = c.backup_pending;
        platform::faults_clear();
        c.run(backup);
        const long calls = platform::faults_call_count();
        const State after = state();
        // An unkilled run gives the call count and the final state. That state must differ from
        // the first, or old and new could not be told apart.
        ASSERT_NE(before, after);
        bool seen_new = false;
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE("killed at call " + std::to_string(k));
            set_up();
            backup.pending = c.backup_pending;
            // The operation runs in the child, so its changes to backup are lost with it and only
            // the files carry over. As k stays within the counted calls, each child must really be
            // killed.
            EXPECT_TRUE(platform::testing::run_killed_at(k, [&] { c.run(backup); }));
            next_open();
            // The drive is named because next_open gives no path and so deals with the current
            // directory only.
            printer_files_recover("A:");
            const State now = state();
            // Each pair is judged by itself: new backups beside old printer files are allowed, but
            // a pair with one old and one new file equals neither state.
            for (std::size_t p = 0; p < now.size(); ++p)
                EXPECT_TRUE(now[p] == before[p] || now[p] == after[p]) << pairs[p][0] << " and " << pairs[p][1];
            // Replacing the printer files before the backups were complete would lose the only
            // copy of the old ones. For operations that make no backup, after[1] equals the old
            // backups, so the check holds for them too.
            if (now[0] != before[0]) {
                EXPECT_EQ(now[1], after[1]) << "new printer files before new backups";
            }
            seen_new = seen_new || now == after;
            EXPECT_EQ(platform::testing::scratch_files_left(), 0);
            if (HasFailure()) return;
        }
        // Without this, a recovery that put the old files back every time would pass all the
        // checks above.
        EXPECT_TRUE(seen_new) << "a kill at the last calls finds the change made";
    }
}

TEST_F(Faults, ShortWritesOfAFullDiskLeaveTheOldState) {
    const Installation in = make_installation(3);
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        // The table of three records is 387 bytes, so the space runs out at once, inside a record,
        // exactly after one record of 129 bytes, or later on. With the larger values some
        // operations may fit.
        for (long room : {0L, 1L, 53L, 129L, 300L, 500L, 800L, 1200L}) {
            SCOPED_TRACE(room);
            install(in);
            platform::FaultPlan plan;
            plan.disk_full_after = room;
            platform::faults_set(plan);
            int rc = op.run(backup);
            platform::faults_clear();
            // An operation that fitted is checked only for scratch files here. A failed one must
            // report a write error of either file, whichever ran out of space.
            if (rc < 0) {
                expect_files(in.tbl, in.cfg);
                EXPECT_TRUE(rc == pf_tbl_write_failed || rc == pf_cfg_write_failed) << rc;
            }
            expect_no_scratch();
        }
    }
}

TEST_F(Faults, ARealFullDiskLeavesBothFilesAsTheyWere) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const harness::ScratchDir mount_point("qp-pf-tmpfs");
    ASSERT_FALSE(mount_point.path().empty());
    const std::string dir = mount_point.path().string();
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    // The file names carry no drive letter, so making D: the current drive sends all the
    // operations to the small disk.
    platform::drive_map('D', dir);
    ASSERT_TRUE(platform::set_current_drive('D'));

    Installation in = make_installation(2);
    Bytes big = sample_section(1);
    // The first section becomes 80 + 24,000 bytes and the file 24,268. Copying printer 1 needs a
    // new file of 48,350 bytes beside the old one, together more than the 65,536 available.
    big.insert(big.begin() + 54, 24000, 0xFD);
    in.cfg = CfgBuilder(2, 61).section(1, big).section(2, in.sections[1]).bytes();
    install(in);

    // A copy of the big printer needs a scratch file of twice its size.
    EXPECT_EQ(printer_copy(1, "Too big", backup), pf_cfg_write_failed);
    expect_files(in.tbl, in.cfg);
    expect_no_scratch();

    // With the disk all but filled, even saving the small printer's section fails cleanly.
    {
        std::ofstream filler(dir + "/FILLER.DAT", std::ios::binary);
        std::string block(4096, 'f');
        // Flushing after each block makes a full disk show up at once; otherwise the stream's
        // buffer could hide the failed write.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
    }
    ControlsView v;
    ASSERT_EQ(controls_open(2, true, v), 2);
    EXPECT_EQ(controls_save_section(2, v.section, backup), pf_cfg_write_failed);
    expect_files(in.tbl, in.cfg);
    expect_no_scratch();

    std::filesystem::remove(dir + "/FILLER.DAT");
    // The view that could not be saved is still good and is saved again without a new open.
    // Copying the small printer then needs about 24,300 bytes beside the old file, which fits.
    EXPECT_EQ(controls_save_section(2, v.section, backup), 0);
    EXPECT_EQ(printer_copy(2, "Fits now", backup), 3);

    // The current drive goes back to C: before D: loses its directory, so later tests do not start
    // on a drive that is gone. MNT_DETACH lets the unmount succeed even if something still holds
    // the mount open.
    platform::set_current_drive('C');
    platform::drive_map('D', "");
    umount2(dir.c_str(), MNT_DETACH);
}
