// Advisory locks that keep several programs (several people on one shared directory) from changing
// one data file at the same time, and stamps that tell when a file changed under a program.
//
// A lock is a whole-file open file description lock (fcntl F_OFD_SETLK / F_OFD_SETLKW, write lock),
// which NFSv4 and SMB mounts with byte-range locks carry to the server. It is taken on two files:
// - a hidden companion beside the data file (".qp-lock-" and the data file's name in upper case,
//   made on first use, never removed, never replaced; no DOS path reaches it). It stands while the
//   data file is replaced by a rename, deleted or made anew, so it is what keeps these programs
//   apart at every moment;
// - the data file itself when it exists, so that another tool that locks the data file takes
//   part. After the lock is taken the name is looked at again: when it names another file by then
//   (a rename put a new one in its place), the lock goes to that one. While this program holds a
//   lock, a file it puts in the data file's place (a rewrite's scratch file, a create) is locked
//   before or as it gets the name, and the lock moves to it.
// Where the companion cannot be made or written (a directory that may not be written, a read-only
// medium) the data file's lock alone is taken: nothing there can be renamed, deleted or made. Where
// the file system offers no locks at all, the operation goes on without one.
//
// Locks nest within one program: taking a lock this program already holds counts up, and the
// files are unlocked when the last holder lets go. The kernel frees the locks of a program that
// ends or is killed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The course of a wait for a lock that another program holds, as the hook sees it: begin when the
// wait starts (show the text), poll about every 50 ms while it lasts, end when it is over
// (lock taken or given up: take the text away).
enum class LockWait { begin, poll, end };
// Answers whether to go on waiting (at begin and poll; false gives up, as Esc does); shown is the
// file's name as the user knows it ("QUILLPAD.DAT", "Quillpad.tbl"). Without a hook a wait blocks
// until the lock is free (F_OFD_SETLKW).
using LockWaitHook = std::function<bool(LockWait state, const std::string& shown)>;
// Installs the hook (an empty function: no hook).
void set_lock_wait_hook(LockWaitHook hook);

// "NAME is in use by another user - waiting... (Esc stops)", the text of the wait.
std::string lock_wait_text(const std::string& shown);

// One file to lock: its DOS path and its name as the user knows it.
struct LockTarget {
    std::string dos_path;
    std::string shown;
};

namespace detail {
struct FileLockAccess;
}  // namespace detail

enum class LockState {
    held,       // every file is locked
    unlocked,   // no lock was needed or possible (no file system locks, a path that cannot be
                // resolved, locks turned off for a test): the caller goes on
    given_up,   // the user gave up the wait (or the program is to end): nothing may be changed
};

// The locks taken by one lock_files call, held until release or destruction.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    LockState state() const { return state_; }
    bool given_up() const { return state_ == LockState::given_up; }
    // Lets go of the locks (the files are unlocked when no other holder in this program is left).
    void release();

private:
    friend struct detail::FileLockAccess;
    std::vector<void*> held_;
    LockState state_ = LockState::unlocked;
};

// Locks the files for a change: all of them, or none when the wait is given up. Files of several
// directories are locked in one order that every program uses (by the companions' inode), so two
// programs locking the same two never wait for each other. Counts no file call.
FileLock lock_files(const std::vector<LockTarget>& targets);
FileLock lock_file(const std::string& dos_path, const std::string& shown);

// What tells whether a file changed: which file the name names, its size and change time.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t change_ns = 0, modify_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a DOS path names (exists false when there is none or the drive is not
// ready). One stat; asks no question and counts no file call.
FileStamp file_stamp(const std::string& dos_path);

}  // namespace platform
