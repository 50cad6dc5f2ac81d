/*
 * Reads both printer files whole into memory under one lock and only then hands the two images to
 * a paired rewrite, so a failed read returns before a backup is touched.
 */
#include "suite/setup/printer_backup.h"

#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/table_backup.h"
#include "printer_files/whole_file.h"

namespace setup {

namespace pf = printer_files;

int printer_files_backup() {
    // Read under the printer files' lock, so the backups hold one moment of both.
    const platform::FileLock lock = pf::printer_files_lock();
    if (lock.given_up()) return 1;
    // Runs after the lock is held and before the reads, so the copies hold what recovery leaves.
    pf::printer_files_recover();
    std::vector<uint8_t> table, controls;
    auto read = [](const char* name, std::vector<uint8_t>& bytes) {
        return platform::file_read_whole(name, platform::whole_file_unlimited, bytes) == platform::WholeRead::ok;
    };
    if (!read(pf::table_file, table) || !read(pf::controls_file, controls)) return 1;
    return pf::rewrite_pair(table_backup_name, table, controls_backup_name, controls) == 0 ? 0 : 1;
}

}  // namespace setup
