// Backup of a forms directory's catalogue and catalogued forms to one or more diskettes, and the
// restore of such a backup. The stream (backup_stream.h) is cut into one control file per
// diskette (A:qpcntrl1.qpb, A:qpcntrl2.qpb, ...) wherever a diskette fills up. The operations ask
// and tell through Prompts (prompts.h): ask_text, ask_answer, ask_key, insert_disk, message and
// the progress line.
#pragma once

#include <string>

#include "suite/manager/prompts.h"

namespace manager {

enum class [[nodiscard]] DisksNeeded : int { go_on = 0, ended = 1 };

// The diskettes needed for the directory's catalogued .FRM files (their size + 32 each), asked to
// go on: ended for Esc, no catalogue or nothing to back up (said in a message).
DisksNeeded disks_needed(const std::string& directory, const Prompts& prompts);

enum class [[nodiscard]] BackupResult : int { complete = 0, not_complete = 1 };

// The whole Backup Forms command. A letter of no drive at the drive prompt is said to be invalid
// and asked again. A file that a restore would cut short (it holds the file-end marker, or ends in
// its first seven bytes): its form is reported and left out (the catalogue itself: the backup is
// refused). A form file that is there but cannot be read ends the backup with its message; a
// missing one ends only its form.
BackupResult backup_forms(const std::string& directory, const Prompts& prompts);

enum class [[nodiscard]] RestoreResult : int {
    complete = 0,
    file_error = 7,       // the first control file (also Esc at its insert prompt) could not be
                          // read, or a file could not be made
    disk_full = 8,        // while writing a file
    cancelled = 9,        // Esc, or the open FormSet not closed
    damaged = 10,         // a damaged stream
    ended_at_insert = 11, // ended at the insert prompt of a later diskette
};

// The whole Restore Forms command. Esc at the question whether to close the open FormSet ends it
// (N goes on; Y closes it with the same prompts); a letter of no drive is said to be invalid and
// asked again. Each restored file is held whole until its end in the stream, then written to a
// scratch file and renamed into place; a name that is not the catalogue or one of a form's files
// (NAME.FRM, .TAB, .LST) of the directory is skipped with its data.
RestoreResult restore_forms(const std::string& directory, const Prompts& prompts);

}  // namespace manager
