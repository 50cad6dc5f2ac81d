// Result codes of the printer file operations and the messages the screens show for them.
#pragma once

#include <string>

namespace printer_files {

// 0 is success; every failure is negative and names the file it concerns, so a screen can show the
// message without knowing which step failed. A failed operation has changed no file.
enum PrinterFilesResult : int {
    pf_ok = 0,
    pf_tbl_cannot_open = -1,      // "Cannot open  Quillpad.tbl  file"
    pf_cfg_cannot_open = -2,      // "Cannot open  Quillpad.cfg  file"
    pf_tbl_cannot_find = -3,      // "  Cannot find  Quillpad.tbl " (a save reopening the file)
    pf_cfg_cannot_find = -4,      // "  Cannot find  Quillpad.cfg "
    pf_tbl_read_error = -5,       // "Error file read - Quillpad.tbl file"
    pf_cfg_read_error = -6,
    pf_tbl_damaged = -7,          // length not a multiple of 129 where records are rewritten
    pf_cfg_damaged = -8,          // slot directory or section extent outside the file
    pf_tbl_too_long = -9,         // longer than the 65,535 bytes a whole-file operation reads
    pf_cfg_too_long = -10,
    pf_cfg_would_overflow = -11,  // the change would push a section offset past 65,535
    pf_tbl_write_failed = -12,    // scratch file could not be created, written or renamed
    pf_cfg_write_failed = -13,
    pf_no_such_printer = -14,     // printer number outside the table
    pf_slot_missing = -15,        // a record names a slot the directory does not hold
    pf_no_free_slot = -16,        // 255 slots in use: a record's slot byte cannot name another
    pf_cannot_delete_all = -17,   // " ERROR - Cannot delete ALL printers "
    pf_slot_shared = -18,         // a printer to delete shares its slot with a printer that stays
    pf_in_use = -19,              // the wait for another user's lock on the printer files was given up
};

// The text to show for a result (empty for pf_ok).
std::string printer_files_message(int result);

}  // namespace printer_files
