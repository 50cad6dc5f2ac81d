// The drive-error handler, the lock wait, the file operations that repeat while the user asks for a retry, and
// the copy of a file into a directory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "platform/file_lock.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "screen/msgline.h"
#include "screen/safe_file.h"
#include "screen/screen.h"
#include "screen/text.h"

namespace {

// Links the handler to the operation it interrupted: drive_error_handler sets it while the
// platform call runs, and the caller of that call reads it afterwards.
int state = 0;

// Runs op until the handler stops asking for a retry; gave_up when the user pressed Esc.
template <typename Op, typename Result>
Result with_retry(Op op, Result gave_up) {
    // An answer left from an earlier operation would otherwise be taken for this one's.
    state = 0;
    Result result = op();
    while (state == 1) {
        // Cleared before the repeat, since a try that meets no drive error leaves the state alone
        // and the loop would then not end.
        state = 0;
        result = op();
    }
    // A failure without the handler, such as a missing file, leaves 0 and passes op's own result
    // on. With one retry and then Esc the state goes 1, 0, 27 and gave_up is returned.
    return state == 27 ? gave_up : result;
}

}  // namespace

void drive_error_install() { platform::set_critical_hook(drive_error_handler); }

void lock_wait_install() { platform::set_lock_wait_hook(lock_wait_handler); }

bool lock_wait_handler(platform::LockWait wait, const std::string& shown) {
    // Static because one wait spans several calls: begin makes the line, end frees it. Without
    // memory it stays null and the wait goes on without a message.
    static MessageLine* line = nullptr;
    switch (wait) {
    case platform::LockWait::begin:
        line = msgline_create(24, 80, message_colour());
        if (line != nullptr) {
            msgline_set(line, platform::lock_wait_text(shown));
            msgline_show(line);
        }
        return true;
    case platform::LockWait::poll:
        return !platform::key_take_waiting(key_esc);
    case platform::LockWait::end:
        if (line != nullptr) {
            msgline_hide(line);
            msgline_free(line);
        }
        line = nullptr;
        return true;
    }
    return true;
}

platform::CriticalAnswer drive_error_handler(char drive, platform::CriticalError error) {
    // Retry is assumed until an unsupported error, missing memory or Esc turns it into 27.
    state = 1;
    const bool printer = error == platform::CriticalError::printer_not_ready;
    if (error != platform::CriticalError::drive_not_ready && !printer) {
        // Other errors are not put to the user; they count as given up, so with_retry returns its
        // failure result at once.
        state = 27;
        return platform::CriticalAnswer::fail;
    }
    MessageLine* line = msgline_create(24, 80, message_colour());
    // Without a line the question cannot be shown, so no key is awaited and the operation ends as
    // after Esc.
    if (line == nullptr) {
        state = 27;
        return platform::CriticalAnswer::fail;
    }
    char text[96];
    if (printer)
        std::snprintf(text, sizeof text, "%s", platform::printer_kept() ? printer_kept_message : printer_lost_message);
    else
        std::snprintf(text, sizeof text, "Drive %c not ready(Press any key to retry, 'ESC' to Exit...)", drive);
    msgline_set(line, text);
    msgline_show(line);
    int key = wait_key();
    msgline_hide(line);
    msgline_free(line);
    if (key == key_esc) state = 27;
    // A drive error is answered with fail even when a retry was chosen: the call ends and
    // with_retry issues the whole operation again.
    return printer && state == 1 ? platform::CriticalAnswer::retry : platform::CriticalAnswer::fail;
}

// Stays as the last operation left it until the next one starts, so ask before another safe call.
int drive_error_state() { return state; }
void drive_error_set_state(int value) { state = value; }

int safe_open(const std::string& dos_path, int access) {
    return with_retry([&] { return platform::file_open(dos_path, access); }, -1);
}

long safe_read(int handle, void* buffer, std::size_t n) {
    // After a 0, drive_error_state() tells giving up (27) from a 0 the platform call returned
    // itself.
    return with_retry([&] { return platform::file_read(handle, buffer, n); }, 0L);
}

long safe_write(int handle, const void* buffer, std::size_t n) {
    return with_retry([&] { return platform::file_write(handle, buffer, n); }, 0L);
}

int safe_access(const std::string& dos_path) {
    return with_retry([&] { return platform::file_attributes(dos_path) >= 0 ? 0 : -1; }, 27);
}

int safe_unlink(const std::string& dos_path) {
    // The result of the delete is dropped: a name that could not be deleted gives 0 as well,
    // unless the state is 27.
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
    // Giving up looks like a search without matches, so a caller's loop over the files simply
    // ends.
    return with_retry([&] { return platform::find_first(pattern, attributes, out); },
                      static_cast<int>(platform::err_no_more_files));
}

int copy_file_to_dir(const std::string& directory, const std::string& file_path) {
    std::string target = directory;
    dir_slash(target, true);
    // Both "C:\DATA\A.TXT" and "B:A.TXT" give "A.TXT"; a path without either sign is used whole.
    std::size_t cut = file_path.find_last_of("\\:");
    target += cut == std::string::npos ? file_path : file_path.substr(cut + 1);
    // The copy does not go through with_retry, so the state is cleared by hand and the callback
    // below plays the loop's part.
    state = 0;
    // Not forced to disk: the source stays (a move forces its copies as one batch before a source
    // goes).
    platform::CopyResult result = platform::file_copy(
        file_path, target,
        [] {
            // Taking the 1 back to 0 uses up one answer, so a further retry needs a new one from
            // the handler.
            if (state != 1) return false;
            state = 0;
            return true;
        },
        platform::Durability::unforced);
    if (result == platform::CopyResult::target_failed) {
        // Written at the cursor, usually on the bottom row, where the line feed scrolls the whole
        // screen: the screen is put back once the key was read.
        std::array<uint8_t, 25 * 80 * 2> screen{};
        screen_save_rect(0, 0, 24, 79, screen.data());
        platform::console_write(std::string("Unable to open file: ") + platform::error_text(platform::last_error()) +
                                "\r\n");
        wait_key();
        screen_restore_rect(0, 0, 24, 79, screen.data());
    }
    return result == platform::CopyResult::ok ? 0 : -1;
}

bool safe_commit(const std::vector<std::string>& dos_paths) {
    return with_retry([&] { return platform::files_commit(dos_paths) == 0; }, false);
}

int safe_read_file(const std::string& dos_path, std::vector<uint8_t>& out) {
    out.clear();
    // Each retry reads the file from its start again. Giving up is mapped to cannot_open and so
    // ends as -1.
    switch (with_retry([&] { return platform::file_read_whole(dos_path, platform::whole_file_unlimited, out); },
                       platform::WholeRead::cannot_open)) {
    case platform::WholeRead::ok: return 0;
    case platform::WholeRead::cannot_open: return -1;
    default: out.clear(); return 1;
    }
}

bool safe_rewrite(const std::string& target, platform::FileBytes bytes) {
    return with_retry([&] { return platform::file_rewrite(target, bytes); }, false);
}

int safe_rewrite_files(const std::vector<platform::FileRewrite>& files) {
    int last = 0;
    // last keeps the position from the latest try, because with_retry replaces the result with -1
    // on giving up. If file 3 fails and Esc is pressed, 3 is returned; should last be 0, the 1
    // keeps giving up from reading as success.
    const int failed = with_retry([&] { return last = platform::rewrite_files(files); }, -1);
    return failed >= 0 ? failed : std::max(last, 1);
}

int safe_read_text(const std::string& dos_path, std::string& text) {
    text.clear();
    platform::Stream* s = safe_fopen(dos_path, "rt");
    if (s == nullptr) return -1;
    char piece[4096];
    for (std::size_t n; (n = safe_fread(piece, 1, sizeof piece, s)) > 0;) text.append(piece, n);
    // Asked before the close, after which s may no longer be used; the loop ends on 0 for a failed
    // read as well as at the end of the data.
    const bool failed = platform::stream_error(s);
    platform::stream_close(s);
    if (failed) text.clear();
    return failed ? 1 : 0;
}

int safe_create(const std::string& dos_path) {
    return with_retry([&] { return platform::file_create(dos_path); }, -1);
}

bool safe_write_new(const std::string& target, platform::FileBytes bytes) {
    return with_retry([&] { return platform::file_write_new(target, bytes); }, false);
}

// Makes two attempts at most, and each may put its own retry question to the user.
bool safe_write_unpacked(const std::string& target, platform::FileBytes bytes) {
    // Written as a new file first (which fails before writing when the name is taken): the name's
    // lookup is done once for a new file.
    if (safe_write_new(target, bytes)) return true;
    // Only a name that is there is worth a second try, as a rewrite.
    const int error = platform::last_error();
    // The lookup may change last_error(), so the first attempt's error was saved above and is put
    // back for the caller. A 27 from the lookup stops here too.
    if (safe_access(target) != 0) {
        platform::set_last_error(error);
        return false;
    }
    return safe_rewrite(target, bytes);
}
