// The copy of the printer files made before the driver installation: quillpad.tbl to TBL.BAK and
// quillpad.cfg to CFG.BAK.
#pragma once

namespace setup {

constexpr const char* table_backup_name = "TBL.BAK";
constexpr const char* controls_backup_name = "CFG.BAK";

// Copies both printer files to their backups as one step: the backups are replaced only once both
// new copies are written, so a missing or unreadable printer file, or a failed write, leaves the
// last good pair of backups as it was. The printer files are read under their lock. 0 when the
// copies were made, 1 when no backup was made (also when the wait for the lock was given up).
int printer_files_backup();

}  // namespace setup
