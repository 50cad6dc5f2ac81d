// Backup of a forms directory's catalogue and catalogued forms to one or more diskettes, and the
// restore of such a backup. The stream (backup_stream.h) is cut into one control file per
// diskette (A:qpcntrl1.qpb, A:qpcntrl2.qpb, ...) wherever a diskette fills up.
#pragma once

#include <string>

// The diskettes needed for the directory's catalogued .FRM files (their size + 32 each), asked to
// go on: 0 continue, 1 ended (Esc, no catalogue, nothing to back up).
int disks_needed(const std::string& directory);

// The whole Backup Forms command. A letter of no drive at the drive prompt is said to be invalid
// and asked again. A file that a restore would cut short (it holds the file-end marker, or ends in
// its first seven bytes): its form is reported and left out (the catalogue itself: the backup is
// refused). A form file that is there but cannot be read ends the backup with its message; a
// missing one ends only its form. 0 complete, 1 not.
int backup_forms(const std::string& directory);

// The whole Restore Forms command. Esc at the question whether to close the open FormSet ends it
// (N goes on); a letter of no drive is said to be invalid and asked again. Each restored file is
// held whole until its end in the stream, then written to a scratch file and renamed into place; a
// name that is not the catalogue or one of a form's files (NAME.FRM, .TAB, .LST) of the directory
// is skipped with its data. 0 complete; 7 the first control file (also Esc at its insert prompt)
// could not be read, or a file could not be made; 8 a disk full while writing a file; 9 Esc or the
// open FormSet not closed; 10 a damaged stream; 11 ended at the insert prompt of a later diskette.
int restore_forms(const std::string& directory);
