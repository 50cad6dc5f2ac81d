// Critical errors, injected faults, disk figures, memory refusals, the clock and the printer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_disk.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/dos_stream.h"
#include "platform/faults.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

namespace {
// Puts the DOS-style file layer under failure and checks how it answers. Files are prepared first,
// then a fault plan, a removed host directory or a real mount makes calls fail, while a
// critical-error hook records the drive and error and answers fail or retry. Plan and hook are
// state held outside the tests' own objects and stay in force until replaced or cleared, so setup
// comes before faults_set and cleanup after faults_clear. The later tests use the same fixture for
// disk figures, memory refusals, the clock and the printer; those that mount a tmpfs skip without
// root.
struct HookLog {
    std::vector<std::pair<char, CriticalError>> calls;
};
}  // namespace

TEST_F(FilesTest, CriticalErrorRetryAndFail) {
    write_file(env.host_dir('A') + "/DISK.DAT", "on the diskette");
    FaultPlan plan;
    // Lower case on purpose: the plan matches the drive in either case, and the hook is still
    // handed 'A'.
    plan.drives_not_ready = "a";
    faults_set(plan);

    // Fail: the operation fails at once with the hook's answer.
    HookLog log;
    set_critical_hook([&](char d, CriticalError e) {
        log.calls.emplace_back(d, e);
        return CriticalAnswer::fail;
    });
    EXPECT_EQ(file_open("a:\\disk.dat", open_read), -1);
    // After a fail answer the caller sees the hook's verdict in last_error, not the drive error
    // that led to the question.
    EXPECT_EQ(last_error(), err_fail_on_int24);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, 'A');
    EXPECT_EQ(log.calls[0].second, CriticalError::drive_not_ready);

    // Retry: the user closes the door and presses a key; the call completes.
    int asked = 0;
    set_critical_hook([&](char, CriticalError) {
        // The first answer leaves the drive not ready, so the repeated attempt asks again; the
        // second clears the fault before answering, and the attempt after it succeeds. That is why
        // asked ends at 2.
        if (++asked == 2) faults_clear();
        return CriticalAnswer::retry;
    });
    Stream* s = stream_open("A:DISK.DAT", "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(asked, 2);
    char buf[32] = {};
    // "on the diskette" is 15 bytes, fewer than the 31 asked for, so the count is what the file
    // holds.
    EXPECT_EQ(stream_read(buf, 1, sizeof buf - 1, s), 15u);
    EXPECT_EQ(stream_close(s), 0);

    // Each kind of call goes through the hook; no hook means fail.
    set_critical_hook({});
    // The retry hook cleared the faults, so the plan has to be set again for the calls without a
    // hook.
    faults_set(plan);
    DiskFree df;
    // disk_free returns the error code itself, where the file calls return -1 and leave the cause
    // in last_error.
    EXPECT_EQ(disk_free('A', df), err_not_ready);
    FindData f;
    EXPECT_NE(find_first("A:\\*.*", 0, f), 0);
    EXPECT_FALSE(file_exists("A:\\DISK.DAT"));
    EXPECT_EQ(file_delete("A:\\DISK.DAT"), -1);
    // Handles 0 to 4 are the DOS standard handles, so an opened file gets 5 or more.
    EXPECT_EQ(file_create("C:\\OK.DAT") >= 5, true) << "other drives are unaffected";
}

TEST_F(FilesTest, EveryCallOnADriveThatIsNotReadyAsksTheHook) {
    // Each call that touches the disk meets drive A: not ready: with a failing hook it fails with
    // the hook's answer; with a retrying hook (the door closed meanwhile) it completes.
    std::string a = env.host_dir('A');
    int handle = -1;            // opened on A: before the door opened
    Stream* stream = nullptr;   // likewise, with one byte buffered
    struct Case {
        // call returns true when the whole operation succeeded, so one lambda serves both passes.
        // Those that open something close it again, and a failed open stops at the handle test
        // before reaching the close.
        const char* what;
        std::function<bool()> call;
    } cases[] = {
        {"file_open", [] { int h = file_open("A:\\X.DAT", open_read); return h >= 5 && file_close(h) == 0; }},
        {"file_create", [] { int h = file_create("A:\\N.DAT"); return h >= 5 && file_close(h) == 0; }},
        {"file_create_new", [] { int h = file_create_new("A:\\N.DAT"); return h >= 5 && file_close(h) == 0; }},
        {"file_read", [&] { char c = 0; return file_read(handle, &c, 1) == 1 && c == 'x'; }},
        {"file_write", [&] { return file_write(handle, "y", 1) == 1; }},
        {"file_set_time", [&] { return file_set_time(handle, 0x21, 0) == 0; }},
        {"file_commit", [&] { return file_commit(handle) == 0; }},
        {"file_delete", [] { return file_delete("A:\\X.DAT") == 0; }},
        {"file_rename", [] { return file_rename("A:\\X.DAT", "A:\\Y.DAT") == 0; }},
        {"file_replace", [] { return file_replace("A:\\X.DAT", "A:\\Y.DAT") == 0; }},
        {"file_exists", [] { return file_exists("A:\\X.DAT"); }},
        {"file_attributes", [] { return file_attributes("A:\\X.DAT") == attr_archive; }},
        {"make_directory", [] { return make_directory("A:\\D") == 0; }},
        {"remove_directory", [] { return remove_directory("A:\\E") == 0; }},
        {"change_directory", [] { return change_directory("A:\\E") == 0; }},
        {"find_first", [] { FindData f; return find_first("A:\\X*.*", 0, f) == 0 && f.name == "X.DAT"; }},
        {"disk_free", [] { DiskFree d; return disk_free('A', d) == 0 && d.bytes_per_sector == 512; }},
        {"resolve_path", [] { return resolve_path("a:\\x.dat").has_value(); }},
        {"stream_open", [] { Stream* s = stream_open("A:\\X.DAT", "r"); return s && stream_close(s) == 0; }},
        {"stream_close", [&] {
             // The buffered byte has to reach the disk, which is what makes this close meet the
             // fault. The pointer is dropped whatever the result, so the cleanup below does not
             // close the stream a second time.
             bool closed = stream_close(stream) == 0;
             stream = nullptr;
             return closed;
         }},
    };
    for (bool retry : {false, true}) {
        for (const auto& k : cases) {
            // Cases rename, delete or create these names, so the host files are put back before
            // each one. Results are ignored because a name may already be absent or present.
            write_file(a + "/X.DAT", "x");
            ::unlink((a + "/Y.DAT").c_str());
            ::unlink((a + "/N.DAT").c_str());
            ::rmdir((a + "/D").c_str());
            ::mkdir((a + "/E").c_str(), 0777);
            // Opened while the drive is still ready; otherwise the handle cases would fail in the
            // open and not in the call under test.
            handle = file_open("A:\\X.DAT", open_read_write);
            ASSERT_GE(handle, 5);
            stream = stream_open("A:\\S.DAT", "wb");
            ASSERT_NE(stream, nullptr);
            // Leaves one unwritten byte in the buffer for the stream_close case.
            ASSERT_EQ(stream_putc('s', stream), 's');
            FaultPlan plan;
            plan.drives_not_ready = "a";
            faults_set(plan);
            std::vector<std::pair<char, CriticalError>> asked;
            set_critical_hook([&](char d, CriticalError e) {
                asked.emplace_back(d, e);
                // Cleared before the answer is returned, so the repeated attempt finds the drive
                // ready and the hook is asked once.
                if (retry) faults_clear();
                return retry ? CriticalAnswer::retry : CriticalAnswer::fail;
            });
            std::string what = k.what;
            EXPECT_EQ(k.call(), retry) << what;
            // disk_free reports its error as its result, and stream_close is judged by its result
            // alone, so last_error is not compared for these two.
            if (!retry && what != "disk_free" && what != "stream_close") {
                EXPECT_EQ(last_error(), err_fail_on_int24) << what;
            }
            // Exactly one question per case. A second entry would mean that one operation asks the
            // user twice about the same open door.
            EXPECT_EQ(asked, (std::vector<std::pair<char, CriticalError>>{{'A', CriticalError::drive_not_ready}}))
                << what << (retry ? " retry" : " fail");
            // Faults go first, since the handle and the stream still have to be closed on a ready
            // drive.
            faults_clear();
            set_critical_hook({});
            EXPECT_EQ(file_close(handle), 0);
            if (stream) {
                EXPECT_EQ(stream_close(stream), 0);
            }
        }
    }
    // The current directory is kept in memory: a drive that is not ready still reports it.
    ASSERT_EQ(change_directory("A:\\E"), 0);
    FaultPlan plan;
    plan.drives_not_ready = "A";
    faults_set(plan);
    EXPECT_EQ(current_directory('A').value_or("?"), "E");
}

// A diskette taken out after a directory on it was resolved, within the same operation: the next
// call on a name in that directory still finds the drive not ready.
TEST_F(FilesTest, ADriveGoneAfterADirectoryOnItWasResolvedIsNotReady) {
    const std::string floppy = env.host_dir('B');
    ASSERT_EQ(::mkdir((floppy + "/SUB").c_str(), 0700), 0);
    write_file(floppy + "/SUB/X.DAT", "x");
    // This lookup makes the layer resolve B:\SUB while it still exists, so that the open below
    // starts from a directory already known.
    ASSERT_TRUE(file_exists("B:\\SUB\\X.DAT"));
    // Takes away the drive's host directory itself, not just SUB, so the expected error is a
    // missing drive and not a missing path.
    ASSERT_EQ(std::system(("rm -r " + floppy).c_str()), 0);
    std::vector<CriticalError> seen;
    set_critical_hook([&](char, CriticalError e) {
        seen.push_back(e);
        return CriticalAnswer::fail;
    });
    EXPECT_LT(file_open("B:\\SUB\\X.DAT", open_read), 0);
    EXPECT_EQ(last_error(), err_fail_on_int24);
    EXPECT_EQ(seen, std::vector<CriticalError>{CriticalError::drive_not_ready});
    set_critical_hook({});
}

TEST_F(FilesTest, MissingHostDirectoryAndWriteProtect) {
    std::string floppy = env.host_dir('B');
    ASSERT_EQ(::rmdir(floppy.c_str()), 0);
    EXPECT_FALSE(drive_ready('B'));
    std::vector<CriticalError> seen;
    set_critical_hook([&](char, CriticalError e) {
        seen.push_back(e);
        // Recreating the host directory inside the hook lets the retry succeed, so file_create
        // completes and seen holds a single entry.
        if (e == CriticalError::drive_not_ready) ::mkdir(floppy.c_str(), 0700);  // disk inserted
        return CriticalAnswer::retry;
    });
    int h = file_create("B:\\NEW.DAT");
    EXPECT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(seen, std::vector<CriticalError>{CriticalError::drive_not_ready});

    FaultPlan plan;
    // Write protection stops changes but not lookups: the create and the make_directory each ask
    // once, file_exists asks nothing, which gives the two entries checked below.
    plan.drives_write_protected = "B";
    faults_set(plan);
    seen.clear();
    set_critical_hook([&](char, CriticalError e) {
        seen.push_back(e);
        return CriticalAnswer::fail;
    });
    EXPECT_EQ(file_create("B:\\X.DAT"), -1);
    EXPECT_EQ(make_directory("B:\\D"), -1);
    EXPECT_TRUE(file_exists("B:\\NEW.DAT")) << "reading a write-protected disk works";
    EXPECT_EQ(seen, (std::vector<CriticalError>{CriticalError::write_protect, CriticalError::write_protect}));
}

TEST_F(FilesTest, InjectedWriteFaults) {
    // disk_full_after limits the bytes written in total under the plan, max_write those of a
    // single call, and the smaller limit wins. With 100 and 70 the first write takes 70, the
    // second the remaining 30, the third 0. An empty optional sets no limit.
    struct Case {
        std::optional<long> full_after, max_write;
        std::vector<long> expected;  // counts of three writes of 100 bytes
    } cases[] = {
        {150, {}, {100, 50, 0}},
        {0, {}, {0, 0, 0}},
        {{}, 30, {30, 30, 30}},
        {250, 60, {60, 60, 60}},
        {100, 70, {70, 30, 0}},
    };
    std::string data(100, 'd');
    for (const auto& k : cases) {
        // Created before the faults are set and emptied for each case, so the length below counts
        // this case's writes alone.
        int h = file_create("W.DAT");
        FaultPlan plan;
        plan.disk_full_after = k.full_after;
        plan.max_write = k.max_write;
        faults_set(plan);
        std::vector<long> got;
        for (int i = 0; i < 3; ++i) got.push_back(file_write(h, data.data(), data.size()));
        faults_clear();
        EXPECT_EQ(got, k.expected);
        // The counts returned must equal what reached the file, or a caller could not tell how
        // much of its data was kept.
        EXPECT_EQ(file_length(h), got[0] + got[1] + got[2]);
        EXPECT_EQ(file_close(h), 0);
    }
}

TEST_F(FilesTest, FailedCreateRenameAndNthCall) {
    write_file(c("OLD.DAT"), "old");
    FaultPlan plan;
    plan.fail_create = true;
    faults_set(plan);
    EXPECT_EQ(file_create("N.DAT"), -1);
    EXPECT_EQ(file_create_new("N.DAT"), -1);
    EXPECT_EQ(stream_open("N.DAT", "w"), nullptr);
    Stream* reading = stream_open("OLD.DAT", "r");
    EXPECT_NE(reading, nullptr) << "reading is not creating";
    EXPECT_EQ(stream_close(reading), 0);
    // Resetting the plan drops fail_create, so the next failures come from the rename fault alone.
    plan = {};
    plan.fail_rename = true;
    faults_set(plan);
    EXPECT_EQ(file_rename("OLD.DAT", "NEW.DAT"), -1);
    EXPECT_EQ(file_replace("OLD.DAT", "NEW.DAT"), -1);
    EXPECT_TRUE(file_exists("OLD.DAT"));
    faults_clear();

    // Count the calls of an operation, then fail each in turn: the old file survives intact.
    auto rewrite = [] {
        // The new text goes to a scratch file, and OLD.DAT is replaced only once write and close
        // have both succeeded. A failure at an earlier step therefore leaves the old file
        // untouched.
        int h = file_create("OLD.$$$");
        if (h < 0) return false;
        bool ok = file_write(h, "new", 3) == 3;
        // file_close stands first in the condition so that it runs even after a failed write; the
        // other order would leak the handle.
        ok = file_close(h) == 0 && ok;
        return ok && file_replace("OLD.$$$", "OLD.DAT") == 0;
    };
    faults_clear();
    ASSERT_TRUE(rewrite());
    long calls = faults_call_count();
    // Create, write, close and replace: the four calls rewrite makes when nothing fails, and so
    // the range of n below.
    EXPECT_EQ(calls, 4);
    for (long n = 1; n <= calls; ++n) {
        for (bool from_then_on : {false, true}) {
            write_file(c("OLD.DAT"), "old");
            // fail_call counts from the faults_set below. With n = 2 the create works and the
            // write fails; the close still runs, and the replace is not reached.
            plan = {};
            plan.fail_call = n;
            plan.fail_from_then_on = from_then_on;
            faults_set(plan);
            EXPECT_FALSE(rewrite()) << n;
            EXPECT_EQ(read_file(c("OLD.DAT")), "old") << n;
            // Checked when later calls fail too, as then the last call made has failed as well.
            // With a single fault at the write, the close after it can still succeed.
            if (from_then_on) {
                EXPECT_EQ(last_error(), err_general_failure);
            }
            faults_clear();
            static_cast<void>(file_delete("OLD.$$$"));  // there only when the test's rewrite made it
        }
    }
}

TEST_F(FilesTest, DiskFiguresCapAndInjectedFreeSpace) {
    DiskFree df;
    // Drive 0 stands for the current drive, which the fixture sets to C:.
    ASSERT_EQ(disk_free(0, df), 0);
    EXPECT_EQ(df.bytes_per_sector, 512);
    EXPECT_GE(df.sectors_per_cluster, 1);
    EXPECT_LE(df.sectors_per_cluster, 64);
    EXPECT_EQ(disk_free('Q', df), err_invalid_drive);
    struct Case {
        uint64_t free;
        // The cluster counts are 16 bits wide, so 0xFFFF is the most that can be reported; 1 << 40
        // free bytes must reach it.
        uint16_t free_clusters_at_least;
    } cases[] = {{0, 0}, {1 << 20, 1}, {uint64_t{1} << 40, 0xFFFF}};
    for (const auto& k : cases) {
        FaultPlan plan;
        plan.free_bytes = k.free;
        faults_set(plan);
        ASSERT_EQ(disk_free('c', df), 0);
        uint64_t bytes = uint64_t{df.free_clusters} * df.sectors_per_cluster * df.bytes_per_sector;
        // Rounding to whole clusters may lose some space but must not promise more than is free.
        // The ceiling is 65535 clusters * 64 sectors * 512 bytes = 2147450880.
        EXPECT_LE(bytes, std::min<uint64_t>(k.free, 2147450880u));
        EXPECT_GE(df.free_clusters, k.free_clusters_at_least);
        // Must hold even where the injected free space is larger than the host disk, so the total
        // has to grow with it.
        EXPECT_GE(df.total_clusters, df.free_clusters);
    }
    FaultPlan huge;
    huge.free_bytes = uint64_t{1} << 42;
    faults_set(huge);
    ASSERT_EQ(disk_free('C', df), 0);
    EXPECT_EQ(uint64_t{df.total_clusters} * df.sectors_per_cluster * df.bytes_per_sector, 2147450880u);
}

// A drive's directories may lie on several file systems: the figures are those of the one that
// holds the drive's current directory, or the directory asked about.
TEST_F(FilesTest, DiskFiguresAreThoseOfTheFileSystemHoldingTheDirectory) {
    ASSERT_EQ(make_directory("C:\\SUITE"), 0);
    ASSERT_EQ(make_directory("C:\\SUITE\\SUB"), 0);
    FaultPlan plan;
    // 360 * 1024 / 512 gives 720 sectors and 200 * 1024 / 512 gives 400, the figures small looks
    // for with one sector per cluster. The directory must exist before resolve_path is
    // dereferenced here.
    plan.small_disk = FaultPlan::SmallDisk{*resolve_path("C:\\SUITE"), 360 * 1024, 200 * 1024};
    faults_set(plan);
    auto small = [](const DiskFree& df) {
        return df.sectors_per_cluster == 1 && df.total_clusters == 720 && df.free_clusters == 400;
    };
    DiskFree df;
    ASSERT_EQ(disk_free('C', df), 0);
    EXPECT_FALSE(small(df)) << "the drive's root";
    ASSERT_EQ(change_directory("C:\\SUITE"), 0);
    for (char drive : {'C', 'c', '\0'}) {
        ASSERT_EQ(disk_free(drive, df), 0);
        // Printed as a number because one of the drives is the NUL character.
        EXPECT_TRUE(small(df)) << "drive " << int{drive};
    }
    EXPECT_EQ(disk_free_bytes('C'), 400 * 512);
    // "SUB" and "C:" are taken from the current directory C:\SUITE. A path that does not exist is
    // measured at its nearest existing parent: C:\SUITE\GONE\DEEPER at C:\SUITE, C:\GONE at the
    // root.
    const struct {
        const char* dir;
        bool on_small;
    } cases[] = {{"C:\\SUITE\\SUB", true}, {"SUB", true}, {"C:\\", false}, {"C:\\SUITE\\GONE\\DEEPER", true},
                 {"C:\\GONE", false}, {"C:", true}};
    // This c hides the fixture's c() inside the loop.
    for (const auto& c : cases) {
        ASSERT_EQ(disk_free_at(c.dir, df), 0) << c.dir;
        EXPECT_EQ(small(df), c.on_small) << c.dir;
    }
    EXPECT_EQ(disk_free_at("Q:\\", df), err_invalid_drive);
    // A current directory removed from under the drive: the nearest directory above it.
    ASSERT_EQ(change_directory("C:\\SUITE\\SUB"), 0);
    // Removed through the host, so the drive keeps a current directory that no longer exists.
    ASSERT_EQ(::rmdir(resolve_path("C:\\SUITE\\SUB")->c_str()), 0);
    ASSERT_EQ(disk_free('C', df), 0);
    EXPECT_TRUE(small(df));
    faults_clear();
}

TEST_F(FilesTest, ARealSmallFileSystemUnderTheDriveRootIsMeasuredFromInsideIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    ASSERT_EQ(make_directory("C:\\SUITE"), 0);
    const std::string dir = *resolve_path("C:\\SUITE");
    // Mounting can be refused even to root, as in a container, so a failure skips the test.
    if (std::system(("mount -t tmpfs -o size=360k tmpfs " + dir + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    DiskFree root, suite;
    ASSERT_EQ(disk_free('C', root), 0);
    ASSERT_EQ(change_directory("C:\\SUITE"), 0);
    ASSERT_EQ(disk_free('C', suite), 0);
    EXPECT_EQ(suite.sectors_per_cluster, 1);
    EXPECT_EQ(suite.total_clusters, 720);
    // Compares sectors, not clusters, as the root may use larger clusters.
    EXPECT_NE(root.total_clusters * root.sectors_per_cluster, 720);
    ASSERT_EQ(change_directory("C:\\"), 0);
    EXPECT_EQ(std::system(("umount " + dir).c_str()), 0);
}

TEST_F(FilesTest, SmallTmpfsReportsItsRealFigures) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    std::string dir = env.host_dir('A');
    if (std::system(("mount -t tmpfs -o size=360k tmpfs " + dir + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    DiskFree df;
    ASSERT_EQ(disk_free('A', df), 0);
    EXPECT_EQ(df.bytes_per_sector, 512);
    EXPECT_EQ(df.sectors_per_cluster, 1);
    EXPECT_EQ(df.total_clusters, 720);
    EXPECT_EQ(df.free_clusters, 720);
    int h = file_create("A:\\FILL.DAT");
    // 40960 bytes are 80 sectors of 512 and also whole 4096-byte pages, so the tmpfs rounds
    // nothing up and exactly 80 clusters go.
    std::string block(40960, 'f');
    EXPECT_EQ(file_write(h, block.data(), block.size()), 40960);
    // An open file would keep the mount busy and make the umount below fail.
    EXPECT_EQ(file_close(h), 0);
    ASSERT_EQ(disk_free('A', df), 0);
    EXPECT_EQ(df.free_clusters, 720 - 80);
    EXPECT_EQ(std::system(("umount " + dir).c_str()), 0);
}

TEST_F(FilesTest, MemoryRefusals) {
    void* a = memory_allocate(64992);
    ASSERT_NE(a, nullptr);
    // The last byte of the block reads 0: memory is handed out cleared up to its end.
    EXPECT_EQ(static_cast<unsigned char*>(a)[64991], 0);
    memory_release(a);
    // Counting starts here, so the allocation above does not matter: b is the 1st, the refused one
    // the 2nd, d the 3rd.
    platform::testing::memory_refuse(2);
    void* b = memory_allocate(10);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(memory_allocate(10), nullptr);
    void* d = memory_allocate(10);
    EXPECT_NE(d, nullptr) << "only the 2nd is refused";
    memory_release(b);
    memory_release(d);
    // With true, the refusal goes on from the 1st allocation instead of hitting one alone.
    platform::testing::memory_refuse(1, true);
    EXPECT_EQ(memory_allocate(1), nullptr);
    EXPECT_EQ(memory_allocate(1), nullptr);
}

TEST_F(FilesTest, FixedClockAndPrinterFile) {
    DosDate d = clock_date();
    DosTime t = clock_time();
    EXPECT_EQ(d.year, 1994);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 25);
    EXPECT_EQ(d.weekday, 0) << "a Sunday";
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 30);
    // The weekday passed in is 0, yet clock_date gives 2: it is worked out from the date, and 29
    // February 2000 was a Tuesday.
    platform::testing::set_clock(DosDate{2000, 2, 29, 0}, DosTime{23, 59, 59, 99});
    EXPECT_EQ(clock_date().weekday, 2);
    EXPECT_EQ(clock_time().second, 59);

    EXPECT_EQ(printer_write("line\n\r", 6), 6);
    EXPECT_EQ(printer_write("\f", 1), 1);
    printer_close();
    EXPECT_EQ(env.printed(), "line\n\r\f");
    // PRN names the printer device, not a file. Closing the stream leaves the printout open;
    // printer_close ends it.
    Stream* s = stream_open("PRN", "wb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_puts("more", s), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(env.printed(), "line\n\r\f") << "a printout goes to the printer at its end";
    printer_close();
    EXPECT_EQ(env.printed(), "line\n\r\fmore");
}

TEST_F(FilesTest, ReadOnlyFileSystemIsWriteProtect) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    std::string dir = env.host_dir('B');
    write_file(dir + "/KEEP.DAT", "x");
    if (std::system(("mount -t tmpfs -o ro,size=64k tmpfs " + dir + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::vector<std::pair<char, CriticalError>> seen;
    set_critical_hook([&](char d, CriticalError e) {
        seen.emplace_back(d, e);
        // The entry is added before the size is tested, so the first question gets retry and the
        // second fail. The mount stays read-only, so the retry meets the same error and fail is
        // what ends the call.
        return seen.size() < 2 ? CriticalAnswer::retry : CriticalAnswer::fail;
    });
    EXPECT_EQ(file_create("B:\\NEW.DAT"), -1);
    EXPECT_EQ(last_error(), err_fail_on_int24);
    EXPECT_EQ(seen, (std::vector<std::pair<char, CriticalError>>{{'B', CriticalError::write_protect},
                                                                 {'B', CriticalError::write_protect}}));
    EXPECT_EQ(std::system(("umount " + dir).c_str()), 0);
}

