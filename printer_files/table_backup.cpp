#include "printer_files/table_backup.h"

#include <algorithm>
#include <vector>

#include "platform/dos_disk.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/whole_file.h"

namespace printer_files {

namespace {

struct BackupStep {
    const char* source;
    const char* cannot_find;
    const char* cannot_open;
    const char* cannot_write;
};

constexpr BackupStep backup_steps[] = {
    {table_file, "  Cannot find  Quillpad.tbl ", "  Cannot open  TBL.BAK  file ",
     "  Cannot write  TBL.BAK  file "},
    {controls_file, "  Cannot find  Quillpad.cfg ", "  Cannot open  CFG.BAK  file ",
     "  Cannot write  CFG.BAK  file "},
};

void show(const std::function<void(const std::string&)>& hook, const std::string& text) {
    if (hook) hook(text);
}

// Free bytes on the current drive; 0 when the drive cannot tell, so the user is asked.
long long free_bytes() { return std::max(platform::disk_free_bytes(0), 0LL); }

// Asks until Y or N; true for Y.
bool ask_proceed(const BackupPrompts& p) {
    for (;;) {
        // Esc matches neither letter, so the question is put again. Without a hook the answer is
        // N, which ends the loop at once.
        int answer = p.ask_yes_no ? p.ask_yes_no("   Insufficient disk space to  BACKUP  files - Proceed (Y/N)  ")
                                  : 'N';
        if (answer == 'Y' || answer == 'y') return true;
        if (answer == 'N' || answer == 'n') return false;
    }
}

}  // namespace

int table_backup(FirstSaveBackup& backup) {
    // Both files are read under their lock, as one pair; the backups are written as one pair too.
    const platform::FileLock lock = printer_files_lock();
    if (lock.given_up()) return 0;
    backup.pending = false;
    const BackupPrompts& p = backup.prompts;
    if (p.set_status_colour) p.set_status_colour(5, 1, 15);
    show(p.help_line, "           BACKING  UP  ->  Quillpad.tbl and Quillpad.cfg                ");

    // The two copies are written as one pair, so the backups always hold the same moment of both
    // files: a copy that cannot be made, or a Y to the space question, leaves both old backups.
    printer_files_recover();
    std::vector<uint8_t> copies[2];
    long long needed = 1000;  // both new copies stand beside the old ones until they replace them
    for (std::size_t i = 0; i < 2; ++i) {
        const BackupStep& step = backup_steps[i];
        if (platform::file_read_whole(step.source, platform::whole_file_unlimited, copies[i]) != platform::WholeRead::ok) {
            show(p.message_box, step.cannot_find);
            return 0;
        }
        needed += static_cast<long long>(copies[i].size());
        if (free_bytes() < needed) {
            // Going on skips the backup.
            return ask_proceed(p) ? 1 : 0;
        }
    }
    int failed = rewrite_pair(table_backup_file, copies[0], controls_backup_file, copies[1]);
    if (failed == 0) return 1;
    const BackupStep& step = backup_steps[failed - 1];
    show(p.message_box, platform::last_error() == platform::err_access_denied ? step.cannot_open : step.cannot_write);
    return 0;
}

void first_save_backup(FirstSaveBackup& backup) {
    if (backup.pending) table_backup(backup);
}

}  // namespace printer_files
