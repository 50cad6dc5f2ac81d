// Shared pieces of the file services (drive table, path parsing, critical errors, faults).
// Private to platform/.
#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/faults.h"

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
bool host_is_directory(const std::string& host_path);

// ---- drive table ----
struct DriveEntry {
    // Host directory, no trailing slash ("/" for the root); "" when the configured directory cannot
    // be used (the drive is never ready).
    std::optional<std::string> host;
    std::vector<std::string> cwd;      // current directory: host names below the root
};
// The entry of an upper-case letter A..Z.
DriveEntry& drive_entry(char letter);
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
// Resolves a parsed path below its drive root (the drive must have passed drive_gate); asks the
// critical-error hook for host errors that are critical.
std::optional<std::string> resolve_parsed(const DosPath& p, Resolve mode);
// resolve_parsed for calls that report a missing name as a missing path (directory calls, a
// rename's target): err_file_not_found becomes err_path_not_found; other codes are kept.
std::optional<std::string> resolve_as_path(const DosPath& p, Resolve mode);
// Case-insensitive lookup of one name in a host directory: the host name chosen, or nothing
// (host_errno set to the errno of a failure other than "no such entry", else 0).
std::optional<std::string> lookup_name(const std::string& host_dir, const std::string& name, int& host_errno);
// Forgets what a directory read found.
void cache_invalidate(const std::string& host_dir);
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
bool drive_gate(char drive, bool writing);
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

// ---- other services' resets and settings ----
void handles_reset();
void printer_configure(const std::string& setting);
void printer_set_file(const std::string& host_path);
void printer_reset();
void clock_reset();
void memory_reset();

}  // namespace platform::detail
