// File operations that survive a drive that is not ready, the drive-error handler, and copying a
// file into a directory.
//
// Each safe operation sets the drive-error state to 0, performs the platform operation and repeats
// it while the handler leaves the state at 1 (the user asked for a retry). State 27 means the user
// gave up; the operation then gives its failure result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/dos_stream.h"
#include "platform/file_lock.h"

// The messages of a printer that did not take a printout, as the printout was kept in print.out
// or could not be kept there either.
constexpr const char* printer_kept_message =
    "Printer not ready - kept in print.out(Press any key to retry, 'ESC' to Exit...)";
constexpr const char* printer_lost_message =
    "Printer and print.out not ready(Press any key to retry, 'ESC' to drop it)";

// Installs drive_error_handler as the process's critical-error hook.
void drive_error_install();
// Shows "Drive %c not ready(Press any key to retry, 'ESC' to Exit...)" on row 24 for a drive that
// is not ready and reads a key; always fails the DOS call, leaving the state at 1 (retry) or 27.
// For the printer it shows the printer's message and answers retry for any key but Esc (the
// printer hands the printout over again itself), leaving the state at 1 or 27 all the same.
platform::CriticalAnswer drive_error_handler(char drive, platform::CriticalError error);
// Installs lock_wait_handler as the process's lock wait hook (platform/file_lock.h).
void lock_wait_install();
// While another user holds a file this program is to change: "NAME is in use by another user -
// waiting... (Esc stops)" on row 24 from the wait's start to its end; an Esc typed meanwhile
// gives the wait up (the keys typed before it go with it, others stay).
bool lock_wait_handler(platform::LockWait wait, const std::string& shown);
int drive_error_state();
void drive_error_set_state(int state);

int safe_open(const std::string& dos_path, int access);                    // -1 when given up
long safe_read(int handle, void* buffer, std::size_t n);                   // 0 when given up
long safe_write(int handle, const void* buffer, std::size_t n);            // 0 when given up
int safe_access(const std::string& dos_path);                              // 0 exists, -1, 27
int safe_unlink(const std::string& dos_path);                              // 0, or 27
platform::Stream* safe_fopen(const std::string& dos_path, const char* mode);  // null when given up
std::size_t safe_fread(void* buffer, std::size_t size, std::size_t count, platform::Stream* s);
std::size_t safe_fwrite(const void* buffer, std::size_t size, std::size_t count, platform::Stream* s);
// find_first; err_no_more_files when given up.
int safe_find_first(const std::string& pattern, uint8_t attributes, platform::FindData& out);

// Copies the file into the directory under its own name (the part after the last "\" or ":"),
// retrying a step while the drive-error handler asks for it. 0, or -1 on failure: no buffer, a
// source that cannot be read, a target that cannot be made (said on the screen, then a key is
// awaited), a short write (a full disk). A failed copy leaves an existing target as it was; a
// file is never copied onto itself. The copy is not forced to disk (safe_commit does that).
int copy_file_to_dir(const std::string& directory, const std::string& file_path);
// platform::files_commit (the files forced to disk as one batch), repeated while the user asks for
// a retry; false when it failed or the user gave up.
bool safe_commit(const std::vector<std::string>& dos_paths);
// A whole file read into out: 0; -1 when it cannot be opened (missing, or given up); 1 when a read
// failed (out is then empty).
int safe_read_file(const std::string& dos_path, std::vector<uint8_t>& out);
// platform::file_rewrite, repeated while the user asks for a retry; false when it failed or the
// user gave up (target as it was).
bool safe_rewrite(const std::string& target, platform::FileBytes bytes);
// platform::file_write_new, repeated while the user asks for a retry: a file of a name that is not
// there yet. False when the name is taken, it could not be written or the user gave up.
bool safe_write_new(const std::string& target, platform::FileBytes bytes);
// platform::rewrite_files (several files replaced together, or none), repeated while the user asks
// for a retry; 0, or the 1-based position of the file that failed (every target as it was) when it
// failed or the user gave up.
int safe_rewrite_files(const std::vector<platform::FileRewrite>& files);
// A whole file read as text (CR LF delivered as LF, the data ending at a Ctrl-Z): 0; -1 when it
// cannot be opened (missing, or given up); 1 when a read failed (text is then empty).
int safe_read_text(const std::string& dos_path, std::string& text);
// A file unpacked from bytes the caller keeps elsewhere (an archive, a backup): a new name through
// safe_write_new, an existing one through safe_rewrite, so an older file of that name
// stays whole until its new contents are on disk. False when it could not be written, with
// last_error() 0 for a full disk.
bool safe_write_unpacked(const std::string& target, platform::FileBytes bytes);
// platform::file_create (a new empty file, or the old one truncated), repeated while the user asks
// for a retry; a handle, or -1.
int safe_create(const std::string& dos_path);
