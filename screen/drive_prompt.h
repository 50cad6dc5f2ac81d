// The retrying file calls' prompts and the wait for another user's lock on the screen.
#pragma once

#include <string>

#include "platform/file_lock.h"

namespace screen {

// The messages of a printer that did not take a printout, as the printout was kept in print.out
// or could not be kept there either.
constexpr const char* printer_kept_message =
    "Printer not ready - kept in print.out(Press any key to retry, 'ESC' to Exit...)";
constexpr const char* printer_lost_message =
    "Printer and print.out not ready(Press any key to retry, 'ESC' to drop it)";

// Installs the drive-error handler (common/safe_file.h) with the screen's prompts: for a drive
// that is not ready, "Drive %c not ready(Press any key to retry, 'ESC' to Exit...)" on a message
// line on row 24 and one key read, Esc giving up (so does a line there is no memory for); for a
// copy's target that cannot be made, "Unable to open file: " and the error's text written at the
// cursor, a key awaited and the screen put back; for a printer that did not take a printout, the
// printer's message on that line and one key read, any key but Esc trying again.
void drive_error_install();
// Installs lock_wait_handler as the process's lock wait hook (platform/file_lock.h).
void lock_wait_install();
// While another user holds a file this program is to change: "NAME is in use by another user -
// waiting... (Esc stops)" on row 24 from the wait's start to its end; an Esc typed meanwhile
// gives the wait up (the keys typed before it go with it, others stay).
bool lock_wait_handler(platform::LockWait wait, const std::string& shown);

}  // namespace screen
