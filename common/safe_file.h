// File operations that survive a drive that is not ready, the drive-error handler, and copying a
// file into a directory.
//
// Each safe operation sets the drive-error state to 0, performs the platform operation and repeats
// it while the handler leaves the state at 1 (the user asked for a retry). State 27 means the user
// gave up; the operation then gives its failure result. The user is asked through the prompts the
// screen library installs (screen/drive_prompt.h); nothing here draws or reads a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/dos_stream.h"

namespace common {

// How the file calls ask the user.
struct FileCallPrompts {
    // A drive that is not ready: true to try again, false to give up. Without it such a drive
    // fails the call at once.
    bool (*drive_not_ready)(char drive) = nullptr;
    // copy_file_to_dir's target could not be made: the platform's text for the error, told (and a
    // key awaited). Without it nothing is told.
    void (*target_not_made)(const std::string& error_text) = nullptr;
    // A printer that did not take a printout (kept: the printout is in print.out): true to try
    // again (the printer hands it over again itself), false to give up. Without it the printout is
    // given up at once.
    bool (*printer_not_ready)(bool kept) = nullptr;
};

// Installs drive_error_handler as the process's critical-error hook, asking through the prompts.
void drive_error_handler_install(const FileCallPrompts& prompts);
// For a drive that is not ready, asks whether to try again (state 1) or give up (27), and fails the
// DOS call; for the printer, asks the same and answers retry when the user wants it tried again.
// Any other critical error gives up at once.
platform::CriticalAnswer drive_error_handler(char drive, platform::CriticalError error);
int drive_error_state();
void drive_error_set_state(int state);

int safe_open(const std::string& dos_path, int access);                        // -1 when given up
long safe_read(int handle, void* buffer, std::size_t n);                       // 0 when given up
[[nodiscard]] long safe_write(int handle, const void* buffer, std::size_t n);  // 0 when given up
int safe_access(const std::string& dos_path);                                  // 0 exists, -1, 27
[[nodiscard]] int safe_unlink(const std::string& dos_path);                    // 0, or 27
platform::Stream* safe_fopen(const std::string& dos_path, const char* mode);   // null when given up
std::size_t safe_fread(void* buffer, std::size_t size, std::size_t count, platform::Stream* s);
[[nodiscard]] std::size_t safe_fwrite(const void* buffer, std::size_t size, std::size_t count,
                                      platform::Stream* s);
// find_first; err_no_more_files when given up.
int safe_find_first(const std::string& pattern, uint8_t attributes, platform::FindData& out);

// Copies the file into the directory under its own name (the part after the last "\" or ":"),
// retrying a step while the drive-error handler asks for it. 0, or -1 on failure: no buffer, a
// source that cannot be read, a target that cannot be made (told through target_not_made), a short
// write (a full disk). A failed copy leaves an existing target as it was; a file is never copied
// onto itself. The copy is not forced to disk (safe_commit does that).
[[nodiscard]] int copy_file_to_dir(const std::string& directory, const std::string& file_path);
// platform::files_commit (the files forced to disk as one batch), repeated while the user asks for
// a retry; false when it failed or the user gave up.
[[nodiscard]] bool safe_commit(const std::vector<std::string>& dos_paths);
// A whole file read into out: 0; -1 when it cannot be opened (missing, or given up); 1 when a read
// failed (out is then empty).
int safe_read_file(const std::string& dos_path, std::vector<uint8_t>& out);
// True when a file reads whole and holds exactly bytes (platform::file_compare, repeated while the
// user asks for a retry); false when it differs, cannot be read or the user gave up.
[[nodiscard]] bool safe_file_holds(const std::string& dos_path, platform::FileBytes bytes);
// A whole file read as text (CR LF delivered as LF, the data ending at a Ctrl-Z): 0; -1 when it
// cannot be opened (missing, or given up); 1 when a read failed (text is then empty).
int safe_read_text(const std::string& dos_path, std::string& text);
// platform::file_rewrite, repeated while the user asks for a retry; false when it failed or the
// user gave up (target as it was).
[[nodiscard]] bool safe_rewrite(const std::string& target, platform::FileBytes bytes);
// platform::file_write_new, repeated while the user asks for a retry: a file of a name that is not
// there yet. False when the name is taken, it could not be written or the user gave up.
[[nodiscard]] bool safe_write_new(const std::string& target, platform::FileBytes bytes);
// platform::rewrite_files (several files replaced together, or none), repeated while the user asks
// for a retry; 0, or the 1-based position of the file that failed (every target as it was) when it
// failed or the user gave up.
[[nodiscard]] int safe_rewrite_files(const std::vector<platform::FileRewrite>& files);
// A file unpacked from bytes the caller keeps elsewhere (an archive, a backup): a new name through
// safe_write_new, an existing one through safe_rewrite, so an older file of that name
// stays whole until its new contents are on disk. False when it could not be written, with
// last_error() 0 for a full disk.
[[nodiscard]] bool safe_write_unpacked(const std::string& target, platform::FileBytes bytes);
// platform::file_create (a new empty file, or the old one truncated), repeated while the user asks
// for a retry; a handle, or -1.
int safe_create(const std::string& dos_path);

}  // namespace common
