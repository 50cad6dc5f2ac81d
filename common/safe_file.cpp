// The drive-error handler, the file operations that repeat while the user asks for a retry, and
// the copy of a file into a directory.
#include "common/safe_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/text.h"
#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "platform/printer.h"

namespace common {

namespace {

// Runs platform file calls so that one stopped by a critical error can be repeated. The wrappers
// and the handler talk through this one variable: with_retry sets it to 0 and makes the call, the
// handler sets it to 1 or 27 while the call is running, and with_retry reads it afterwards. The
// handler has to be installed first, since otherwise nothing asks the user and a failure comes
// back as the call's plain result. As the state is shared by the whole process, one operation has
// to end before the next begins.
int state = 0;
FileCallPrompts prompts;

// Runs op until the handler stops asking for a retry; gave_up when the user pressed Esc.
template <typename Op, typename Result>
Result with_retry(Op op, Result gave_up) {
    state = 0;
    Result result = op();
    while (state == 1) {
        state = 0;
        result = op();
    }
    // An ordinary failure that raises no critical error, such as a missing file, leaves the state
    // at 0, so its result comes back unchanged after a single run.
    return state == 27 ? gave_up : result;
}

}  // namespace

void drive_error_handler_install(const FileCallPrompts& with) {
    prompts = with;
    platform::set_critical_hook(drive_error_handler);
}

platform::CriticalAnswer drive_error_handler(char drive, platform::CriticalError error) {
    // Starts as a retry and becomes 27 below unless a prompt says yes; a prompt that is not
    // installed counts as no.
    state = 1;
    bool again = false;
    if (error == platform::CriticalError::drive_not_ready)
        again = prompts.drive_not_ready != nullptr && prompts.drive_not_ready(drive);
    else if (error == platform::CriticalError::printer_not_ready)
        again = prompts.printer_not_ready != nullptr && prompts.printer_not_ready(platform::printer_kept());
    if (!again) state = 27;
    // A drive error is answered with fail even when the user wants another try: the DOS call then
    // ends, and the loop in with_retry makes it again. A printer error has the platform do the
    // repeating instead.
    return again && error == platform::CriticalError::printer_not_ready ? platform::CriticalAnswer::retry
                                                                         : platform::CriticalAnswer::fail;
}

int drive_error_state() { return state; }
void drive_error_set_state(int value) { state = value; }

int safe_open(const std::string& dos_path, int access) {
    return with_retry([&] { return platform::file_open(dos_path, access); }, -1);
}

long safe_read(int handle, void* buffer, std::size_t n) {
    return with_retry([&] { return platform::file_read(handle, buffer, n); }, 0L);
}

long safe_write(int handle, const void* buffer, std::size_t n) {
    return with_retry([&] { return platform::file_write(handle, buffer, n); }, 0L);
}

// Giving up has its own value, 27, so that a caller can tell it from a name that is not there.
int safe_access(const std::string& dos_path) {
    return with_retry([&] { return platform::file_attributes(dos_path) >= 0 ? 0 : -1; }, 27);
}

int safe_unlink(const std::string& dos_path) {
    // The delete's own result is not passed on, so 0 says only that the user did not give up.
    with_retry([&] { return platform::file_delete(dos_path); }, 0);
    return state == 27 ? 27 : 0;
}

platform::Stream* safe_fopen(const std::string& dos_path, const char* mode) {
    return with_retry([&] { return platform::stream_open(dos_path, mode); }, static_cast<platform::Stream*>(nullptr));
}

std::size_t safe_fread(void* buffer, std::size_t size, std::size_t count, platform::Stream* s) {
    return with_retry([&] { return platform::stream_read(buffer, size, count, s); }, std::size_t{0});
}

std::size_t safe_fwrite(const void* buffer, std::size_t size, std::size_t count, platform::Stream* s) {
    return with_retry([&] { return platform::stream_write(buffer, size, count, s); }, std::size_t{0});
}

int safe_find_first(const std::string& pattern, uint8_t attributes, platform::FindData& out) {
    return with_retry([&] { return platform::find_first(pattern, attributes, out); },
                      static_cast<int>(platform::err_no_more_files));
}

int copy_file_to_dir(const std::string& directory, const std::string& file_path) {
    // "C:\DOCS\A.TXT" copied to "D:\OUT" becomes "D:\OUT\A.TXT". An empty directory stays empty in
    // dir_slash, which leaves the bare file name as the target.
    std::string target = directory;
    dir_slash(target, true);
    std::size_t cut = file_path.find_last_of("\\:");
    target += cut == std::string::npos ? file_path : file_path.substr(cut + 1);
    state = 0;
    // Not forced to disk: the source stays (a move forces its copies as one batch before a source
    // goes).
    platform::CopyResult result = platform::file_copy(
        file_path, target,
        [] {
            // Allows a repeat only when the handler left 1, and clears it so that one yes is not
            // used again for a later failure.
            if (state != 1) return false;
            state = 0;
            return true;
        },
        platform::Durability::unforced);
    // Only a target that could not be made is told to the user here; other failures show in the
    // result alone.
    if (result == platform::CopyResult::target_failed && prompts.target_not_made != nullptr)
        prompts.target_not_made(platform::error_text(platform::last_error()));
    return result == platform::CopyResult::ok ? 0 : -1;
}

bool safe_commit(const std::vector<std::string>& dos_paths) {
    return with_retry([&] { return platform::files_commit(dos_paths) == 0; }, false);
}

int safe_read_file(const std::string& dos_path, std::vector<uint8_t>& out) {
    out.clear();
    switch (with_retry([&] { return platform::file_read_whole(dos_path, platform::whole_file_unlimited, out); },
                       platform::WholeRead::cannot_open)) {
    case platform::WholeRead::ok: return 0;
    case platform::WholeRead::cannot_open: return -1;
    // A failed read may have left part of the file in out, which a caller must not take for the
    // whole.
    default: out.clear(); return 1;
    }
}

bool safe_file_holds(const std::string& dos_path, platform::FileBytes bytes) {
    bool same = false;
    const platform::WholeRead read = with_retry([&] { return platform::file_compare(dos_path, bytes, same); },
                                                platform::WholeRead::cannot_open);
    // The comparison counts only after a complete read, so both conditions are needed.
    return read == platform::WholeRead::ok && same;
}

int safe_read_text(const std::string& dos_path, std::string& text) {
    text.clear();
    const platform::OpenStream s(safe_fopen(dos_path, "rt"));
    if (!s) return -1;
    char piece[4096];
    for (std::size_t n; (n = safe_fread(piece, 1, sizeof piece, s.get())) > 0;) text.append(piece, n);
    // A count of 0 ends the loop at the end of the file and on a failure alike; the stream's error
    // mark tells the two apart.
    if (!platform::stream_error(s.get())) return 0;
    text.clear();
    return 1;
}

bool safe_rewrite(const std::string& target, platform::FileBytes bytes) {
    return with_retry([&] { return platform::file_rewrite(target, bytes); }, false);
}

int safe_rewrite_files(const std::vector<platform::FileRewrite>& files) {
    int last = 0;
    // The lambda keeps the position from the latest run, because with_retry replaces it with -1
    // when the user gives up. Giving up with last at 2 returns 2, and with last at 0 returns 1, so
    // it cannot look like success.
    const int failed = with_retry([&] { return last = platform::rewrite_files(files); }, -1);
    return failed >= 0 ? failed : std::max(last, 1);
}

int safe_create(const std::string& dos_path) {
    return with_retry([&] { return platform::file_create(dos_path); }, -1);
}

bool safe_write_new(const std::string& target, platform::FileBytes bytes) {
    return with_retry([&] { return platform::file_write_new(target, bytes); }, false);
}

bool safe_write_unpacked(const std::string& target, platform::FileBytes bytes) {
    // Written as a new file first (which fails before writing when the name is taken): the name's
    // lookup is done once for a new file.
    if (safe_write_new(target, bytes)) return true;
    // Only a name that is there is worth a second try, as a rewrite.
    const int error = platform::last_error();
    // Any value but 0 ends the attempt, so giving up during this lookup counts the same as a name
    // that is not there.
    if (safe_access(target) != 0) {
        // The lookup may have changed the last error, and callers read it to recognise a full
        // disk.
        platform::set_last_error(error);
        return false;
    }
    return safe_rewrite(target, bytes);
}

}  // namespace common
