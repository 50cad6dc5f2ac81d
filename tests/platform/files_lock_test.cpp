// The locks on data files: another program's lock waited for (the hook's course, Esc), a killed
// holder's lock gone, the data file itself taking part (also across a rewrite), nesting, the hidden
// companion, locks turned off, and the stamps that tell a change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/file_lock.h"
#include "tests/harness/lock_holder.h"
#include "tests/platform/files_fixture.h"

namespace files_test {
namespace {

namespace pt = platform::testing;
using platform::LockWait;

// Path of the helper program, set by the build. Locks are held and probed from a separate process,
// because a lock this program holds itself nests instead of blocking.
const std::string holder = QP_LOCK_HOLDER;

class FileLockTest : public FilesTest {
protected:
    // Writes the data file during construction, so c() must already be usable once the base class
    // constructor has run.
    FileLockTest() { harness::write_file(data(), "records"); }
    // The hook set by record_waits() captures this fixture, so it is removed before course and
    // polls are destroyed; a later wait would otherwise call into a dead object.
    ~FileLockTest() override { platform::set_lock_wait_hook({}); }

    std::string data() const { return c("QUILLPAD.DAT"); }
    // Whether another program finds the suite's lock, or the data file's own lock, taken.
    std::string other_finds() const { return harness::lock_holder_answer(holder, {"--try", data()}); }
    // Asks about the lock on the data file itself, which needs that file to exist. other_finds()
    // can also answer "busy" while only the companion is held.
    std::string other_tool_finds() const { return harness::lock_holder_answer(holder, {"--try-raw", data()}); }

    // A hook that records the course of the wait and answers with answer(poll number).
    void record_waits(std::function<bool(int)> answer) {
        // The answer function is captured by value, since the parameter is gone by the time a wait
        // calls the hook.
        platform::set_lock_wait_hook([this, answer](LockWait state, const std::string& shown) {
            course.emplace_back(state, shown);
            // Only a poll asks answer(), with numbers starting at 1; begin and end are recorded
            // and return true without raising the count.
            return state != LockWait::poll || answer(++polls);
        });
    }
    std::vector<std::pair<LockWait, std::string>> course;
    int polls = 0;
};

// Runs the same wait against both kinds of lock. The hook agrees to polls 1 and 2 and refuses poll
// 3, so the course is one begin, three polls and one end, and the lock comes back given up.
TEST_F(FileLockTest, AnotherProgramsLockIsWaitedForAndGivingUpTakesNothing) {
    const std::pair<const char*, std::vector<std::string>> holders[] = {
        {"the suite's lock", {data()}},
        {"another tool's lock on the file itself", {"--raw", data()}},
    };
    for (const auto& [kind, arguments] : holders) {
        SCOPED_TRACE(kind);
        // Both rounds share the fixture. Without the reset, the second would start counting at
        // poll 4 and give up at its first poll.
        course.clear();
        polls = 0;
        harness::LockHolder other(holder, arguments);
        // The holder must have its lock before ours is tried; otherwise there would be nothing to
        // wait for and the course would stay empty.
        ASSERT_TRUE(other.holding());
        record_waits([](int poll) { return poll < 3; });
        platform::FileLock lock = platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT");
        EXPECT_TRUE(lock.given_up());
        const std::vector<std::pair<LockWait, std::string>> expected{{LockWait::begin, "QUILLPAD.DAT"},
                                                                     {LockWait::poll, "QUILLPAD.DAT"},
                                                                     {LockWait::poll, "QUILLPAD.DAT"},
                                                                     {LockWait::poll, "QUILLPAD.DAT"},
                                                                     {LockWait::end, "QUILLPAD.DAT"}};
        EXPECT_EQ(course, expected);
        other.release();
        course.clear();
        // The hook is still set and its count stands at 3, so an unexpected wait would be refused
        // at its first poll rather than hang the test. The lock is a temporary, gone before the
        // next round starts its holder.
        EXPECT_EQ(platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT").state(), platform::LockState::held);
        EXPECT_TRUE(course.empty()) << "a free lock is taken without a wait";
    }
    EXPECT_EQ(platform::lock_wait_text("Quillpad.tbl"),
              "Quillpad.tbl is in use by another user - waiting... (Esc stops)");
}

TEST_F(FileLockTest, AWaitEndsWithTheLockOnceTheOtherProgramLetsGo) {
    harness::LockHolder other(holder, {data()});
    ASSERT_TRUE(other.holding());
    record_waits([&](int poll) {
        // The other program is told to let go from inside the wait, at the first poll, so the lock
        // is certain to have been busy when the wait began.
        if (poll == 1) other.release(false);
        return true;
    });
    platform::FileLock lock = platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT");
    EXPECT_EQ(lock.state(), platform::LockState::held);
    // One begin, at least one poll and one end. How many polls follow the release depends on
    // timing, so only the least number and the two ends of the course are checked.
    ASSERT_GE(course.size(), 3u);
    EXPECT_EQ(course.front().first, LockWait::begin);
    EXPECT_EQ(course.back().first, LockWait::end);
    EXPECT_EQ(other_finds(), "busy");
    lock.release();
    EXPECT_EQ(other_finds(), "free");
}

TEST_F(FileLockTest, AKilledHoldersLocksGoWithItAndTheNextUserGoesOn) {
    harness::LockHolder other(holder, {data()});
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(other_finds(), "busy");
    other.kill();
    // Refuses the first poll, so a lock that outlived its holder would show as given up and not as
    // an endless wait.
    record_waits([](int) { return false; });
    EXPECT_EQ(platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT").state(), platform::LockState::held);
    EXPECT_TRUE(course.empty());
}

// Follows one held lock through three changes of the file behind the name: a rewrite, a delete and
// a fresh create. The raw probe shows that the file now under the name is locked, not just the one
// that was there when the lock was taken.
TEST_F(FileLockTest, TheDataFileStaysLockedWhenARewriteOrACreateGivesItsNameANewFile) {
    platform::FileLock lock = platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT");
    ASSERT_EQ(lock.state(), platform::LockState::held);
    EXPECT_EQ(other_tool_finds(), "busy");
    const std::string bytes = "new records";
    ASSERT_TRUE(platform::file_rewrite("C:\\QUILLPAD.DAT", {bytes.data(), bytes.size()}));
    EXPECT_EQ(harness::read_file(data()), bytes);
    EXPECT_EQ(other_tool_finds(), "busy") << "the new file is the locked one";
    ASSERT_EQ(platform::file_delete("C:\\QUILLPAD.DAT"), 0);
    // The raw probe has no file to ask about here, so the suite's own probe is used.
    EXPECT_EQ(other_finds(), "busy") << "the companion holds while there is no data file";
    const int handle = platform::file_create("C:\\QUILLPAD.DAT");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(platform::file_close(handle), 0);
    EXPECT_EQ(other_tool_finds(), "busy") << "a file made under the name is locked too";
    lock.release();
    EXPECT_EQ(other_tool_finds(), "free");
    EXPECT_EQ(other_finds(), "free");
    EXPECT_EQ(pt::scratch_files_left(), 0);
}

// Follows the nesting on QUILLPAD.DAT: outer makes one holder, inner a second, and releasing inner
// leaves one; again does the same. Another program finds the file free only when the last holder,
// by then moved, lets go.
TEST_F(FileLockTest, LocksNestWithinOneProgramAndTwoFilesAreTakenTogether) {
    harness::write_file(c("QUILLPAD.TBL"), "table");
    platform::FileLock outer = platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT");
    record_waits([](int) { return false; });
    // The lower-case spelling names the file that outer already holds, so nesting must go by the
    // file and not by the text of the path.
    platform::FileLock inner =
        platform::lock_files({{"C:\\quillpad.dat", "QUILLPAD.DAT"}, {"C:\\QUILLPAD.TBL", "Quillpad.tbl"}});
    EXPECT_EQ(inner.state(), platform::LockState::held);
    EXPECT_TRUE(course.empty()) << "a lock this program holds is not waited for";
    // Only inner holds the table, so that lock goes with inner while the data file stays busy.
    EXPECT_EQ(harness::lock_holder_answer(holder, {"--try", c("QUILLPAD.TBL")}), "busy");
    inner.release();
    EXPECT_EQ(harness::lock_holder_answer(holder, {"--try", c("QUILLPAD.TBL")}), "free");
    EXPECT_EQ(other_finds(), "busy") << "the outer holder still has it";
    // Asked again by the very DOS path it was taken by, the lock nests as well.
    platform::FileLock again = platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT");
    EXPECT_EQ(again.state(), platform::LockState::held);
    again.release();
    EXPECT_EQ(other_finds(), "busy") << "the outer holder still has it";
    // Moving hands the hold over without letting go in between; from here on, moved is the one to
    // release.
    platform::FileLock moved = std::move(outer);
    EXPECT_EQ(other_finds(), "busy");
    moved.release();
    EXPECT_EQ(other_finds(), "free");
}

TEST_F(FileLockTest, TheCompanionIsHiddenFromEveryDosName) {
    // Taking and releasing a lock once is enough to create the companion, which stays on disk
    // afterwards.
    platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT").release();
    ASSERT_TRUE(std::filesystem::exists(c(".qp-lock-QUILLPAD.DAT")));
    EXPECT_TRUE(pt::is_lock_companion(".QP-LOCK-quillpad.dat"));
    platform::FindData found;
    std::vector<std::string> names;
    // The search asks for hidden files as well, so the companion's absence cannot be put down to a
    // hidden attribute.
    for (int r = platform::find_first("C:\\*.*", platform::attr_hidden, found); r == 0; r = platform::find_next(found))
        names.push_back(found.name);
    EXPECT_EQ(names, std::vector<std::string>{"QUILLPAD.DAT"});
    EXPECT_LT(platform::file_open("C:\\.qp-lock-QUILLPAD.DAT", platform::open_read), 0);
    EXPECT_LT(platform::file_create("C:\\.QP-LOCK-QUILLPAD.DAT"), 0);
    EXPECT_NE(platform::file_delete("C:\\.qp-lock-QUILLPAD.DAT"), 0);
    EXPECT_TRUE(std::filesystem::exists(c(".qp-lock-QUILLPAD.DAT")));
}

// A companion's name taken by something that is no plain file (a link out of the drive, a
// directory): nothing is followed or made there, and the data file's own lock still holds.
TEST_F(FileLockTest, ACompanionNameTakenByALinkOrADirectoryLeavesTheDataFilesLock) {
    // The sentinel lies in the host directory of A:, so a link to it from C: leads out of the
    // drive.
    const std::string sentinel = env.host_dir('A') + "/sentinel";
    harness::write_file(sentinel, "untouched");
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a directory");
        // Clears what the round before left. remove_all removes a link itself and not its target,
        // so the sentinel survives; with nothing there it does nothing.
        std::filesystem::remove_all(c(".qp-lock-QUILLPAD.DAT"));
        if (link) std::filesystem::create_symlink(sentinel, c(".qp-lock-QUILLPAD.DAT"));
        else std::filesystem::create_directory(c(".qp-lock-QUILLPAD.DAT"));
        platform::FileLock lock = platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT");
        EXPECT_EQ(lock.state(), platform::LockState::held);
        // With no usable companion, the lock on the data file is all that keeps others out, hence
        // the raw probe.
        EXPECT_EQ(other_tool_finds(), "busy");
        lock.release();
        EXPECT_EQ(other_tool_finds(), "free");
        EXPECT_EQ(harness::read_file(sentinel), "untouched");
    }
}

TEST_F(FileLockTest, LocksTurnedOffTakeNothing) {
    pt::locks_off(true);
    platform::FileLock lock = platform::lock_file("C:\\QUILLPAD.DAT", "QUILLPAD.DAT");
    // A state of its own, neither held nor given up.
    EXPECT_EQ(lock.state(), platform::LockState::unlocked);
    // Checked before the probe below runs, so a companion found here could only come from
    // lock_file().
    EXPECT_FALSE(std::filesystem::exists(c(".qp-lock-QUILLPAD.DAT")));
    EXPECT_EQ(other_finds(), "free");
}

// Each change works on the file as the one before left it, so their order counts and the deletion
// comes last.
TEST_F(FileLockTest, AStampChangesWithTheFileItsSizeAndItsIdentity) {
    const platform::FileStamp first = platform::file_stamp("C:\\QUILLPAD.DAT");
    ASSERT_TRUE(first.exists);
    EXPECT_EQ(platform::file_stamp("c:\\quillpad.dat"), first) << "nothing changed";
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::string same_size = "RECORDS";
    const Change changes[] = {
        {"grown", [&] { harness::write_file(data(), "records and more"); }},
        {"replaced by a rename, same size",
         [&] { ASSERT_TRUE(platform::file_rewrite("C:\\QUILLPAD.DAT", {same_size.data(), same_size.size()})); }},
        {"deleted", [&] { std::filesystem::remove(data()); }},
    };
    // Moves along with the changes: each new stamp is compared with the one just before it, not
    // with the first.
    platform::FileStamp before = first;
    for (const Change& change : changes) {
        change.make();
        const platform::FileStamp now = platform::file_stamp("C:\\QUILLPAD.DAT");
        EXPECT_NE(now, before) << change.what;
        before = now;
    }
    // After the loop this is the stamp taken after the deletion; a missing file still gives a
    // stamp, with exists false.
    EXPECT_FALSE(before.exists);
}

}  // namespace
}  // namespace files_test
