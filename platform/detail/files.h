// Shared pieces of the file services (drive table, path parsing, critical errors, faults).
// Private to platform/.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "platform/faults.h"
#include "platform/file_lock.h"

namespace platform::detail {

// Repeats a system call that was interrupted by a signal, so that Ctrl-C or a resize never breaks a
// file operation half-way.
template <class F>
auto no_eintr(F call) {
    decltype(call()) r;
    do {
        r = call();
    } while (r == -1 && errno == EINTR);
    return r;
}

std::string ascii_lower(std::string s);
// "dir/name", without doubling the slash of the root.
std::string host_join(const std::string& dir, const std::string& name);
// The directory part of a host path ("/" for a name in the root).
std::string host_parent(const std::string& host_path);
// The last component of a host path.
std::string host_base(const std::string& host_path);
bool host_is_directory(const std::string& host_path);
// The part of a host path below a directory when the directory is a component-wise prefix of it
// ("" for the directory itself).
std::optional<std::string> host_below(const std::string& dir, const std::string& path);

// ---- drive table ----
struct DriveEntry {
    // Host directory, no trailing slash ("/" for the root); "" when the configured directory cannot
    // be used (the drive is never ready).
    std::optional<std::string> host;
    std::vector<std::string> cwd;      // current directory: host names below the root
    bool make_on_first_use = false;    // a default diskette folder, made when the drive is first used
};
// The entry of an upper-case letter A..Z.
DriveEntry& drive_entry(char letter);
// Makes a default diskette folder the first time its drive is used (once per run).
void drive_first_use(char letter);
// An upper-case drive letter for a letter in either case; 0 for the current drive; '\0' when the
// letter is not A..Z.
char drive_letter(char letter);
void drives_reset_empty();

// ---- DOS paths ----
struct DosPath {
    char drive = 0;                     // upper-case letter
    std::vector<std::string> parts;     // absolute components, "." and ".." folded
};
// Parses a DOS path; relative paths are put below the drive's current directory. False for a
// malformed path or a drive that does not exist (last_error set).
bool parse_path(const std::string& text, DosPath& out);
// What a resolution is for. A symbolic link on the way is followed only when what it names is
// inside the drive's host directory; a link leaving the drive (or dangling) makes the name missing
// for a call that reads and refused (access denied) for one that writes. A link at the last
// component is followed, or kept as the entry itself for calls that act on names (delete, rename).
struct ResolveFor {
    Resolve mode = Resolve::existing;
    bool writing = false;
    bool follow_last = true;
    bool missing_is_path = false;  // a missing last name is err_path_not_found (directory calls)
    int refused_last = err_access_denied;  // a writing call's code for a last name refused
};
// Resolves a parsed path below its drive root (the drive must have passed drive_gate); asks the
// critical-error hook for host errors that are critical. Links followed give host paths below the
// drive's host directory as the drive table names it.
std::optional<std::string> resolve_parsed(const DosPath& p, const ResolveFor& how);
std::optional<std::string> resolve_parsed(const DosPath& p, Resolve mode);
// resolve_parsed for calls that report a missing name as a missing path (directory calls, a
// rename's target): err_file_not_found becomes err_path_not_found; other codes are kept.
std::optional<std::string> resolve_as_path(const DosPath& p, Resolve mode);
// The host path a symbolic link of a drive leads to, when it stays inside the drive's host
// directory (as a path below the drive table's directory); nothing for a link leaving the drive,
// a dangling link or a loop.
std::optional<std::string> link_inside_drive(char drive, const std::string& host_link);
// Case-insensitive lookup of one name in a host directory: the host name chosen, or nothing
// (host_errno set to the errno of a failure other than "no such entry", else 0). is_link tells
// whether the entry found is a symbolic link.
std::optional<std::string> lookup_name(const std::string& host_dir, const std::string& name, int& host_errno,
                                       bool* is_link = nullptr);
// A call on one name first looks whether the directory it resolved for that name earlier in the
// operation is still there, the same directory (one lstat). When it is, that look stands for the
// drive being ready, for the resolution's check of the directory and for the directory's identity
// in its lookup, until seen_forget ends the call (also before a call is repeated).
bool directory_seen(const DosPath& p);
void seen_forget();
// What one call saw on the way (directory_seen, the lookup's lstat) forgotten when it ends.
struct SeenForCall {
    SeenForCall() = default;
    SeenForCall(const SeenForCall&) = delete;
    SeenForCall& operator=(const SeenForCall&) = delete;
    ~SeenForCall();
};
// What that look saw of a host directory, and when it was taken; null when it was not seen.
const struct stat* seen_stat(const std::string& host_dir, struct timespec& taken);
// lstat of the host path a file call has just resolved: what the lookup that found its last
// component by name saw, when it did (each resolution starts afresh), else asked again.
int lstat_found(const std::string& host, struct stat& st);
void found_forget();
// Forgets what a directory read found.
void cache_invalidate(const std::string& host_dir);
// A directory this program has just made: read at once (it is empty) and kept, so the files made
// in it next are looked up without reading it again while it keeps changing.
void cache_directory_made(const std::string& host_dir);
// A change this program makes to a directory keeps its cache when the cache was up to date just
// before: take a mark before the change, then report the name removed and the name added ("" for
// none) after it succeeded.
struct CacheMark {
    bool valid = false;
};
CacheMark cache_mark(const std::string& host_dir);
void cache_changed(const std::string& host_dir, CacheMark mark, const std::string& removed, const std::string& added);
void cache_clear();
// Host entries per upper-case name in a directory: the byte-wise first host name of each group of
// names that differ only in case (for listings).
std::vector<std::pair<std::string, std::string>> directory_names(const std::string& host_dir, bool& ok);
// Statistics for the benchmark and tests: direct lookups and directory reads made so far.
struct LookupStats {
    long direct = 0;
    long directory_reads = 0;
};
LookupStats& lookup_stats();

// ---- critical errors and host errors ----
CriticalAnswer ask_critical(char drive, CriticalError error);
// Checks that a drive exists and is ready (and, when writing, not write-protected), asking the
// critical-error hook as long as it answers retry. False with last_error set when the call fails.
// seen_ready: a directory below the drive's root was just seen there (directory_seen), which
// shows the root to be a directory without asking again.
bool drive_gate(char drive, bool writing, bool seen_ready = false);
// Handles a failed host call: for a critical errno asks the hook and returns true when the call is
// to be repeated; otherwise sets last_error from errno and returns false.
bool host_failure(char drive, int err, int enoent_code = err_file_not_found);
int errno_to_dos(int err, int enoent_code = err_file_not_found);

// ---- faults ----
// Counts one file call; true (last_error set) when the fault plan makes this call fail.
bool fault_call();
const FaultPlan& fault_plan();
bool fault_not_ready(char drive);
bool fault_write_protected(char drive);
// How many of n bytes a write may put on the disk now (disk full after N bytes, short writes).
std::size_t fault_write_allowance(std::size_t n);
void fault_bytes_written(std::size_t n);

// ---- handles ----
// Makes a handle of a host descriptor of a plain file opened with open_flags (O_NONBLOCK among
// them is cleared again); the descriptor is closed on failure (access denied). With
// refuse_read_only a file without write permission is refused, as DOS refuses it.
int handle_for_file(int fd, int open_flags, char drive, bool writable, bool refuse_read_only);
// A handle of the DOS device the last component of a path names.
int handle_for_device(const std::string& dos_path);
// True when a handle is open on the host file of that device and inode.
bool handle_is_file(int handle, dev_t dev, ino_t ino);
// True when a handle is open on the host file a host path names (a copy onto itself). Counts no call.
bool handle_is_host_file(int handle, const std::string& host_path);
void handles_reset();

// ---- scratch files of whole-file rewrites ----
// A scratch file beside the file it will replace, under a hidden name no DOS program can see or
// type, created exclusively.
struct Scratch {
    int handle = -1;
    std::string host;         // the scratch file
    std::string target_host;  // the file it replaces (a link inside the drive followed)
    char drive = 0;
    bool target_exists = false;  // when the scratch file was made
};
// How the names of scratch files (and of commit records, which are of their kind) begin.
inline constexpr const char* scratch_prefix = ".qp-scratch-";
// True for a name of the scratch files' kind, in any letter case. No DOS path reaches one.
bool is_scratch_name(const std::string& host_name);
// A scratch file name of this process not given out before: ".qp-scratch-PID-N-NS".
std::string scratch_name();
// Creates the scratch file for target (one file call, a create for the fault plan). A target that
// exists must be a plain file that may be written (a read-only one is refused before anything is
// written); the scratch file gets its permission bits (and owner and group when running as root).
// With name, the scratch file gets that name, or the call fails when a file has it. The first
// scratch file of a run in a directory sweeps it first (scratch_sweep). False with last_error set.
bool scratch_open(const std::string& target, Scratch& out, const std::string& name = {});
// How a scratch file takes its target's name.
enum class Placing {
    forced,    // over the target, the directory entry forced to disk (the scratch file is committed)
    unforced,  // over the target, nothing forced
    only_new,  // only while no file has the target's name, nothing forced
};
// scratch_open, the bytes written whole (a short count is a failure), forced to disk when it is to
// be placed forced, and the file closed. Placed only_new, a target that exists fails before any
// byte is written. True; or false with the scratch file removed.
bool scratch_write(const std::string& target, FileBytes bytes, Scratch& s, Placing how = Placing::forced,
                   const std::string& name = {});
// Forces a directory's entries to disk (what a rename or a create made of them).
void sync_directory(const std::string& host_dir);
// Run once per directory and program run, before its first scratch file is made: finishes or undoes
// the commits that programs no longer running left there (recover_commit) and removes the scratch
// files of programs no longer running (the name holds the pid) once they are older than
// scratch_stale_seconds, so a running program's files are never touched. Counts no file call unless
// a commit record is found.
void scratch_sweep(const std::string& host_dir);
constexpr int scratch_stale_seconds = 10;
void scratch_sweep_reset();
// True for the name of a commit record (itself of the scratch files' kind).
bool is_commit_record_name(const std::string& host_name);
// Finishes (every file new) or undoes (every file old) the commit whose record is at record_host.
// True when no record is left pending there; false when the record belongs to a program still
// running or could not be dealt with now.
bool recover_commit(const std::string& record_host);
// Renames the closed scratch file to its target (one file call, a rename for the fault plan).
bool scratch_put_in_place(const Scratch& s, Placing how = Placing::forced);
// Closes (a file call, when still open) and removes a scratch file that is not used; the removal
// never fails and counts no call, so a fault plan failing every call still leaves none.
void scratch_discard(Scratch& s);

// ---- locks (file_lock.h) ----
// What the layer's own calls use of a FileLock.
struct FileLockAccess {
    // Locks host files, each with the name shown while it is waited for; without wait a lock
    // another program holds is given up at once.
    static FileLock lock_hosts(const std::vector<std::pair<std::string, std::string>>& targets, bool wait);
};
// The lock of a data file by its host path, taken only when no other program holds it (given_up
// then): for the recovery of what a program that ended half-way left.
FileLock lock_host_now(const std::string& host);
// True for the name of a lock companion, in any letter case. No DOS path reaches one.
bool is_lock_name(const std::string& host_name);
// A file about to be renamed to host_name: when host_name is a data file this program holds
// locked, the file is locked first, so the name never stands for an unlocked file; the locked
// descriptor, or -1. lock_after_naming then moves the lock to it (named) or lets it go.
int lock_before_naming(const std::string& host_new, const std::string& host_name);
void lock_after_naming(int fd, const std::string& host_name, bool named);
// A file just created as host_name: locked when host_name is a data file this program holds
// locked and the file locked so far is gone.
void lock_created(const std::string& host_name);
// Lets go of every lock and removes the wait hook; turns locks on or off (tests only).
void locks_reset();
void locks_off(bool off);

// ---- other services' resets and settings ----
void printer_configure(const std::string& setting);
void printer_set_file(const std::string& host_path);
void printer_reset();
void printer_wait(int patience_ms, int limit_ms);
// A hook run while the printer waits for the print queue (the test environment's).
void printer_on_wait(std::function<void()> hook);
// Hands over a printout the program left open, without asking (kept in print.out when that fails).
void printer_end_program();
// A clock that stands at date and time (the weekday worked out) until clock_reset.
void clock_fix(const DosDate& date, const DosTime& time);
void clock_reset();
// Refuses the nth allocation from now (1-based; 0 = none), or every one from then on.
void memory_refuse(long nth, bool from_then_on);
void memory_reset();

}  // namespace platform::detail
