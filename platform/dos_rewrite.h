// Whole files: reads with a size limit, rewrites through a scratch file and copies.
//
// A rewrite writes the new bytes to a scratch file beside the target (every write checked), forces
// them to disk and renames the scratch file over the target, so a target is either its old file
// or its whole new one. The scratch file is the layer's own: created exclusively under a hidden
// name, removed on every failure. A read-only target is refused before anything is written; the
// new file keeps the old one's permission bits (and owner and group when running as root); a
// target that is a symbolic link is replaced at the file it names when that file is inside the
// drive, otherwise refused. A rename gives the name a new file: a hard link to the old file keeps
// the old contents (the one difference from writing in place).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file.h"

namespace platform {

// The contents of a file, held by the caller.
struct FileBytes {
    const void* data = nullptr;
    std::size_t size = 0;
};

enum class WholeRead { ok, cannot_open, read_error, too_long };

// For file_read_whole: no size limit.
constexpr std::size_t whole_file_unlimited = std::numeric_limits<std::size_t>::max();

// Reads a whole file of at most limit bytes into out. The file is opened with access (open_read,
// or open_read_write where a file that may not be written is to count as missing). too_long: the
// file holds more, and out holds its first limit bytes. cannot_open leaves last_error() set.
WholeRead file_read_whole(const std::string& dos_path, std::size_t limit, std::vector<uint8_t>& out,
                          int access = open_read);
// Whether a file holds exactly bytes, read in pieces and compared as they come, up to the first
// difference. ok, with same set; cannot_open (last_error() set) or read_error.
WholeRead file_compare(const std::string& dos_path, FileBytes bytes, bool& same);

// Replaces a file's contents with bytes (a missing target is created). True; or false with the
// target as it was and no scratch file left.
[[nodiscard]] bool file_rewrite(const std::string& target, FileBytes bytes);

// Writes a file that does not exist yet: the bytes go to a scratch file, which is then renamed to
// target, never over an existing name. Nothing is forced to disk, as nothing older can be lost;
// for callers that still hold the bytes elsewhere (an archive being unpacked, a backup being
// restored). True; or false with no scratch file left and target untouched (also when it exists).
[[nodiscard]] bool file_write_new(const std::string& target, FileBytes bytes);

// One file of a rewrite_files list.
struct FileRewrite {
    std::string target;
    FileBytes bytes;                  // the new contents
    std::optional<FileBytes> old;     // the target's contents now; none: it does not exist
};

// Rewrites several files together. Every scratch file is written before any target is replaced;
// the targets are then replaced in order. When a write fails nothing is replaced; when a replace
// fails the targets already replaced get their old contents back (a target that did not exist is
// deleted again), the last replaced first. Should a put-back fail too, that target keeps its new
// contents: callers order the list so that this state is still consistent. No scratch file is
// left. 0, or the 1-based position of the file whose write or replace failed.
[[nodiscard]] int rewrite_files(const std::vector<FileRewrite>& files);

// Replaces two files of one directory as one step that survives a crash at any point: a commit
// record named after the first file is written and forced to disk, naming the two scratch files
// to come and the size and checksum of each new contents; then the scratch files are written and
// forced, renamed over the targets, and the record removed. Should the program end anywhere on the
// way, commit_recover (or the next scratch file made in the directory) finds the record and
// finishes the renames when both new contents are there whole, or removes the scratch files: both
// files old or both new, never one of each. A record left by a program still running is left
// alone, and a new commit of that pair is then refused. A failed write replaces nothing; when the
// second replace fails, the first target gets back the contents it had (is deleted again when it
// did not exist); should that fail too, the record stays and the next commit_recover finishes the
// pair new. Targets are checked as file_rewrite checks them. 0, or 1 or 2 for the file whose write
// or replace failed (1 also when the record could not be written), last_error() kept from the
// failure.
[[nodiscard]] int commit_pair(const std::string& first, FileBytes first_bytes, const std::string& second,
                              FileBytes second_bytes);

// Finishes or undoes what a commit_pair whose first file is `first` left: nothing to do when there
// is no record. True when no record of that pair is left; false when it belongs to a program still
// running or could not be dealt with now (the drive not ready, a file call failing). Counts a file
// call only when a record is there.
bool commit_recover(const std::string& first);

enum class CopyResult {
    ok,
    no_memory,      // no copy buffer
    source_failed,  // the source cannot be opened or read, or changed length while it was read
    target_failed,  // the target cannot be made (a read-only file, a directory, no such path...)
    write_failed,   // a short write (a full disk), or the copy could not be put in place
};

// Whether a copy is forced to disk before it returns (the new contents, then the directory entry).
// Unforced is for copies whose source stays: a copy lost to a crash loses nothing.
enum class Durability { forced, unforced };

// Answers whether a step that failed is to be tried again (a drive-error handler that asked for a
// retry); empty: never.
using StepRetry = std::function<bool()>;

// Copies a file of any length onto target: through a scratch file that replaces target only once
// it is complete, so a failed copy leaves an existing target as it was, and forced to disk as
// durability says (files_commit forces unforced copies later, as a batch). A device target (PRN, NUL,
// CON ...) is written directly. A source and target that are one host file are refused
// (target_failed) before anything is written. Each failed open, read or write is tried again while
// again() answers true.
[[nodiscard]] CopyResult file_copy(const std::string& source, const std::string& target, const StepRetry& again = {},
                     Durability durability = Durability::forced);

}  // namespace platform
