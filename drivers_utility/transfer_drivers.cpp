/*
 * Copies the printer table and its controls file from the current drive to another one the user
 * chooses. transfer_drivers asks for the drive and hands over to copy_pair_to_drive, which locks
 * the pairs on both drives, reads the source files into memory, checks the room and then writes
 * the pair. Reading and checking come wholly before writing, so an unreadable source or a full
 * disk ends the copy before the new pair is written.
 */
#include "drivers_utility/transfer_drivers.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos_case.h"
#include "platform/dos_disk.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/whole_file.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {

void message(const std::string& text, int mode = 0) { windows::message_box(text.c_str(), mode); }

// The input buffer as it was, put back when the screen ends.
struct InputBufferKept {
    char saved[windows::input_buffer_size];
    InputBufferKept() { std::memcpy(saved, windows::input_buffer, sizeof saved); }
    ~InputBufferKept() { std::memcpy(windows::input_buffer, saved, sizeof saved); }
    // A copied object would write the saved bytes back a second time, over whatever had come into
    // the buffer in between.
    InputBufferKept(const InputBufferKept&) = delete;
    InputBufferKept& operator=(const InputBufferKept&) = delete;
};

}  // namespace

// A missing file gives -1, which keeps it apart from an empty one of size 0.
long file_found_size(const std::string& name) {
    platform::FindData found;
    if (platform::find_first(name, 0, found) != 0) return -1;
    return static_cast<long>(found.size);
}

// Only the first two characters count; a path after the colon is not looked at. The drive has to
// have a current directory and be ready, and drive_ready is not called when the first test fails.
bool drive_valid(const std::string& name) {
    if (name.size() < 2 || name[1] != ':') return false;
    char letter = platform::dos_upper(name[0]);
    if (letter < 'A' || letter > 'Z') return false;
    return platform::current_directory(letter).has_value() && platform::drive_ready(letter);
}

const char* const invalid_drive_text = " Invalid Drive Specification.";

char drive_ask(const char* prompt, bool allow_current) {
    for (;;) {
        if (windows::prompt_key(windows::status_window(), prompt, "P") == 0) return 0;
        char letter = windows::input_buffer[0];
        bool valid = drive_valid(std::string(1, letter) + ":");
        if (valid && (allow_current || letter != platform::current_drive())) return letter;
        windows::message_box(invalid_drive_text);
    }
}

// table_source must begin with a drive letter and a colon: its first two characters name the drive
// to lock, and the first one is overwritten to form the target names. Returns 1 when the pair was
// written, 0 after a message.
int copy_pair_to_drive(char letter, const std::string& table_source) {
    // Both pairs locked in one step: the source read as one moment of both files, the target
    // replaced without another user's change there lost.
    const platform::FileLock lock =
        printer_files::printer_files_lock({table_source.substr(0, 2), std::string(1, letter) + ":"});
    if (lock.given_up()) {
        message(printer_files::printer_files_message(printer_files::pf_in_use));
        return 0;
    }
    printer_files::printer_files_recover();
    std::string sources[2] = {table_source, table_source};
    // The dot of C:QUILLPAD.TBL is at index 10, and the second name becomes C:QUILLPAD.CFG.
    std::size_t dot = sources[1].find('.');
    if (dot != std::string::npos && dot < 14) sources[1].replace(dot, std::string::npos, ".CFG");

    // The room both copies need, each one's as for a copy of its own.
    long needed = 0;
    std::vector<uint8_t> bytes[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const long size = file_found_size(sources[i]);
        if (size < 0 || platform::file_read_whole(sources[i], platform::whole_file_unlimited, bytes[i]) !=
                            platform::WholeRead::ok) {
            message("  Cannot read  " + sources[i] + " ");
            return 0;
        }
        windows::help_line(("Copying   " + sources[i]).c_str());
        std::string target = sources[i];
        target[0] = letter;
        const long old_size = file_found_size(target);
        // A file already on the target counts only by its growth, which may be negative. A
        // 5000-byte table over one of 4800 adds 200 and a new controls file of 9000 adds 9128, so
        // 9328 + 512 = 9840 bytes must be free.
        needed += old_size >= 0 ? size - old_size : size + 128;
    }
    const long long free_bytes = platform::disk_free_bytes(letter);
    // When the new pair is so much smaller that the sum is not positive, the free space does not
    // matter and a full disk passes.
    if (needed + 512 > 0 && free_bytes < needed + 512) {
        char text[96];
        std::snprintf(text, sizeof text, "No disk space on %c:. %ld Needed. %lld bytes left.", letter, needed + 512,
                      free_bytes);
        message(text, 29);
        return 0;
    }
    const int rc = printer_files::printer_pair_write(std::string(1, letter) + ":", bytes[0], bytes[1]);
    if (rc == 0) return 1;
    // A result other than the failed table write is reported under the controls file's name.
    std::string target = sources[rc == printer_files::pf_tbl_write_failed ? 0 : 1];
    target[0] = letter;
    message("  Cannot write  " + target + "  - nothing was changed there ");
    return 0;
}

int transfer_drivers() {
    InputBufferKept kept;
    const char current = platform::current_drive();
    char letter = drive_ask("Type Drive Letter : ", false);
    if (letter == 0) return 0;

    win_colour(windows::status_window(), 5, 1, 15);
    windows::help_line("Copying ");
    // The result is not needed, as copy_pair_to_drive shows its own messages; the 1 returned below
    // says that a drive was chosen, not that the copy succeeded. With no backslash after the
    // colon, DOS looks in the drive's current directory.
    copy_pair_to_drive(letter, std::string(1, current) + ":QUILLPAD.TBL");
    return 1;
}

}  // namespace drivers_utility
