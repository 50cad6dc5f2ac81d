// Crash-safe rewrites of the printer files through the platform's whole-file calls, and the lock
// that keeps several users' changes of one pair apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "printer_files/results.h"

namespace printer_files {

// Locks the printer files of the current directory of a drive ("A:", or "" for the current drive)
// for a change: the lock of quillpad.tbl stands for the pair (platform::lock_file), and while
// another user holds it the status line says "Quillpad.tbl is in use by another user - waiting...
// (Esc stops)". Every change of the store runs under it and reads the files again under it; the
// lock nests, so a screen may hold it across several calls.
platform::FileLock printer_files_lock(const std::string& drive = "");
// The locks of the printer files of several drives, taken in one step (platform::lock_files), so
// two users copying between the same two drives in opposite directions never wait for each other.
platform::FileLock printer_files_lock(const std::vector<std::string>& drives);

// Runs change() under printer_files_lock(drive): its result, or pf_in_use when the wait for
// another user was given up (nothing changed).
template <class Change>
int with_printer_files_locked(Change change, const std::string& drive = "") {
    const platform::FileLock lock = printer_files_lock(drive);
    if (lock.given_up()) return pf_in_use;
    return change();
}

// Replaces a file's contents (platform::file_rewrite). On failure the old file is as it was and
// false is returned.
bool rewrite_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Replaces a table and its controls file (quillpad.tbl and quillpad.cfg, here or on another
// drive, or their backups TBL.BAK and CFG.BAK) as one step that survives a crash at any point
// (platform::commit_pair, named after the table). 0 on success, 1 when the table could not be
// written, 2 for the controls file; either failure leaves both files as they were, or, when even
// putting the table back failed, leaves the pair for the next printer_files_recover to finish new.
int rewrite_pair(const std::string& table_path, const std::vector<uint8_t>& table, const std::string& controls_path,
                 const std::vector<uint8_t>& controls);

// Finishes or undoes what a program that ended in the middle of a rewrite_pair left in the current
// directory of a drive ("A:", or "" for the current drive): the pair of printer files and the pair
// of backups each end wholly old or wholly new. Every operation of the store runs it before it
// reads the printer files; a pair another running program is writing is left to that program.
void printer_files_recover(const std::string& drive = "");

}  // namespace printer_files
