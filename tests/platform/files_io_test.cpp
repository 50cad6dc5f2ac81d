// File handles and the name operations.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/dos_stream.h"
#include "tests/platform/files_fixture.h"

using namespace platform;
using files_test::FilesTest;
using harness::read_file;
using harness::write_file;

// Checks the file layer from both sides: the tests prepare or read host files directly and reach
// the same files through DOS names, whose letter case does not matter. Handles come from create or
// open, carry a position shared by read, write and seek, and are dead after close. Failing calls
// return -1 with the cause in last_error, which is read before another call can replace it. The
// later tests cover file times, the name operations, names that must not be opened for writing,
// and a disk that really fills up.
TEST_F(FilesTest, HandleReadWriteSeekLengthTruncate) {
    int h = file_create("DATA.BIN");
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "0123456789", 10), 10);
    EXPECT_EQ(file_length(h), 10);
    EXPECT_EQ(file_seek(h, 0, seek_cur), 10) << "file_length leaves the position alone";
    // Four bytes before the end of ten is position 6, so the read of 8 below gets the 4 bytes
    // "6789" and the next one returns 0, which is end of file and not an error.
    EXPECT_EQ(file_seek(h, -4, seek_end), 6);
    char buf[8] = {};
    EXPECT_EQ(file_read(h, buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(file_read(h, buf, 8), 0);
    EXPECT_EQ(file_seek(h, 3, seek_set), 3);
    // The file is cut at the current position, here 3, so "012" is what remains on the host.
    EXPECT_EQ(file_write(h, "", 0), 0) << "a write of 0 bytes truncates";
    EXPECT_EQ(file_length(h), 3);
    EXPECT_EQ(file_commit(h), 0);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(file_close(h), -1);
    EXPECT_EQ(last_error(), err_invalid_handle);
    EXPECT_EQ(read_file(c("DATA.BIN")), "012");

    h = file_open("data.bin", open_read);
    ASSERT_GE(h, 5);
    // The access mode given at open binds the handle, although the file itself is writable.
    EXPECT_EQ(file_write(h, "x", 1), -1);
    EXPECT_EQ(last_error(), err_access_denied);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(file_open("data.bin", 7), -1);
    EXPECT_EQ(file_open("nothere", open_read), -1);
    EXPECT_EQ(last_error(), err_file_not_found);
}

// A read-only file opens for reading only, as under DOS, even for root.
TEST_F(FilesTest, ReadOnlyFileRefusesWriteAccess) {
    write_file(c("RO.DAT"), "keep");
    ::chmod(c("RO.DAT").c_str(), 0444);
    // The attribute comes from the host mode 0444, which has no write bits.
    EXPECT_EQ(file_attributes("ro.dat") & attr_read_only, attr_read_only);
    for (int access : {open_write, open_read_write}) {
        // The host would let root open this file for writing, so the refusal cannot be left to the
        // host's own permission check.
        EXPECT_EQ(file_open("ro.dat", access), -1) << access;
        EXPECT_EQ(last_error(), err_access_denied) << access;
    }
    int h = file_open("ro.dat", open_read);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(read_file(c("RO.DAT")), "keep");
}

TEST_F(FilesTest, FileTimesRoundTripThroughPackedForm) {
    int h = file_create("T.DAT");
    ASSERT_GE(h, 5);
    // Years since 1980 sit above bit 9, the month above bit 5, the day below: 21, 1 and 3 give
    // 0x2A23. In the time, 21 stands for 42 seconds, as seconds are stored halved; only even
    // seconds survive the round trip.
    uint16_t date = static_cast<uint16_t>(((2001 - 1980) << 9) | (1 << 5) | 3);
    uint16_t time = static_cast<uint16_t>((13 << 11) | (7 << 5) | 21);
    EXPECT_EQ(file_set_time(h, date, time), 0);
    EXPECT_EQ(file_close(h), 0);
    h = file_open("T.DAT", open_read);
    uint16_t d2 = 0, t2 = 0;
    EXPECT_EQ(file_get_time(h, d2, t2), 0);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(d2, date);
    EXPECT_EQ(t2, time);
}

TEST_F(FilesTest, DeleteRenameReplaceExistsAttributes) {
    write_file(c("a.txt"), "A");
    write_file(c("B.TXT"), "B");
    ::mkdir(c("Dir").c_str(), 0777);
    EXPECT_TRUE(file_exists("A.TXT"));
    EXPECT_FALSE(file_exists("DIR")) << "a directory is not a file";
    EXPECT_EQ(file_attributes("dir"), attr_directory);
    EXPECT_EQ(file_attributes("a.txt") & attr_directory, 0);
    EXPECT_EQ(file_attributes("\\"), attr_directory);

    // Rename refuses a target that exists, whereas file_replace further down overwrites it.
    EXPECT_EQ(file_rename("A.TXT", "b.txt"), -1) << "the new name must not exist";
    EXPECT_EQ(read_file(c("B.TXT")), "B");
    EXPECT_EQ(file_rename("A.TXT", "DIR\\MOVED.TXT"), 0);
    EXPECT_EQ(read_file(c("Dir/MOVED.TXT")), "A");
    // A rename may move a file between directories of one drive, but not to another drive.
    EXPECT_EQ(file_rename("DIR\\MOVED.TXT", "A:\\X.TXT"), -1);
    EXPECT_EQ(last_error(), err_not_same_device);

    write_file(c("scratch.$$$"), "new B");
    EXPECT_EQ(file_replace("SCRATCH.$$$", "b.txt"), 0);
    EXPECT_EQ(read_file(c("B.TXT")), "new B");
    EXPECT_FALSE(file_exists("SCRATCH.$$$"));
    // The source went with the first replace, so this one fails, and the target must keep its
    // contents.
    EXPECT_EQ(file_replace("SCRATCH.$$$", "b.txt"), -1);
    EXPECT_EQ(read_file(c("B.TXT")), "new B");

    EXPECT_EQ(file_delete("b.TXT"), 0);
    EXPECT_FALSE(file_exists("B.TXT"));
    EXPECT_EQ(file_delete("b.TXT"), -1);
    EXPECT_EQ(last_error(), err_file_not_found);
    EXPECT_EQ(file_delete("DIR"), -1);
    // MOVED.TXT is still inside; once it is deleted the same call succeeds.
    EXPECT_EQ(remove_directory("DIR"), -1) << "not empty";
    EXPECT_EQ(file_delete("DIR\\MOVED.TXT"), 0);
    EXPECT_EQ(remove_directory("dir"), 0);
    EXPECT_EQ(file_attributes("dir"), -1);
}

TEST_F(FilesTest, CreateOpensOnlyPlainWritableFiles) {
    // A symbolic link planted at the name is never followed, a FIFO never opened (it would wait
    // for a reader), a read-only file never truncated (as DOS refuses it, also for root).
    std::string outside = env.host_dir('A') + "/sentinel";
    // The link's target lies on another drive's host directory; its text shows whether a call
    // wrote through the link.
    write_file(outside, "keep");
    ASSERT_EQ(::symlink(outside.c_str(), c("TRAP.DAT").c_str()), 0);
    ASSERT_EQ(::mkfifo(c("PIPE.DAT").c_str(), 0666), 0);
    write_file(c("Locked.Dat"), "protected");
    ASSERT_EQ(::chmod(c("Locked.Dat").c_str(), 0444), 0);
    struct Case {
        const char* name;
        int error;  // of file_create; file_create_new always gives err_file_exists
    } cases[] = {{"trap.dat", err_access_denied}, {"PIPE.DAT", err_access_denied}, {"LOCKED.DAT", err_access_denied}};
    int asked = 0;
    set_critical_hook([&](char, CriticalError) {
        ++asked;
        return CriticalAnswer::fail;
    });
    for (const auto& k : cases) {
        // Opened for writing: refused at once (a FIFO with no reader is no drive that is not ready).
        for (int access : {open_write, open_read_write}) {
            EXPECT_EQ(file_open(k.name, access), -1) << k.name;
            EXPECT_EQ(last_error(), err_access_denied) << k.name;
        }
        EXPECT_EQ(file_create(k.name), -1) << k.name;
        EXPECT_EQ(last_error(), k.error) << k.name;
        EXPECT_EQ(file_create_new(k.name), -1) << k.name;
        // A new file is refused because the name is taken, whatever kind of entry holds it, so the
        // error differs from that of file_create.
        EXPECT_EQ(last_error(), err_file_exists) << k.name;
        EXPECT_EQ(stream_open(k.name, "w"), nullptr) << k.name;
    }
    // These refusals are ordinary errors; none may reach the user as a critical error.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(read_file(outside), "keep");
    EXPECT_EQ(read_file(c("Locked.Dat")), "protected");
    struct stat st;
    // lstat looks at the link itself, where stat would report its target, so this shows the link
    // was not replaced by a plain file.
    EXPECT_EQ(::lstat(c("TRAP.DAT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FilesTest, RealDiskFullGivesShortCounts) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    std::string dir = env.host_dir('A');
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + dir + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string block(4096, 'x');
    int h = file_create("A:\\FULL.DAT");
    ASSERT_GE(h, 5);
    // The loop adds full blocks; w keeps the first short count, which is added afterwards. 64 *
    // 1024 / 4096 is 16 full blocks.
    long total = 0, w = 0;
    while ((w = file_write(h, block.data(), block.size())) == static_cast<long>(block.size())) total += w;
    EXPECT_GE(w, 0) << "a full disk is a short count, not an error";
    EXPECT_EQ(file_write(h, block.data(), block.size()), 0);
    total += w;
    EXPECT_EQ(file_close(h), 0);
    EXPECT_EQ(total, 64 * 1024);
    EXPECT_EQ(std::system(("umount " + dir).c_str()), 0);
}
