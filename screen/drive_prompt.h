// The retrying file calls' prompts on the screen.
#pragma once

namespace screen {

// Installs the drive-error handler (common/safe_file.h) with the screen's prompts: for a drive
// that is not ready, "Drive %c not ready(Press any key to retry, 'ESC' to Exit...)" on a message
// line on row 24 and one key read, Esc giving up (so does a line there is no memory for); for a
// copy's target that cannot be made, "Unable to open file: " and the error's text written at the
// cursor, a key awaited and the screen put back.
void drive_error_install();

}  // namespace screen
