#include "printer_files/table_backup.h"

#include <algorithm>

#include "platform/dos_disk.h"
#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/whole_file.h"

namespace printer_files {

namespace {

struct BackupStep {
    const char* source;
    const char* target;
    const char* cannot_find;
    const char* cannot_open;
    const char* cannot_write;
};

constexpr BackupStep backup_steps[] = {
    {table_file, table_backup_file, "  Cannot find  Quillpad.tbl ", "  Cannot open  TBL.BAK  file ",
     "  Cannot write  TBL.BAK  file "},
    {controls_file, controls_backup_file, "  Cannot find  Quillpad.cfg ", "  Cannot open  CFG.BAK  file ",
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
        int answer = p.ask_yes_no ? p.ask_yes_no("   Insufficient disk space to  BACKUP  files - Proceed (Y/N)  ")
                                  : 'N';
        if (answer == 'Y' || answer == 'y') return true;
        if (answer == 'N' || answer == 'n') return false;
    }
}

}  // namespace

int table_backup(FirstSaveBackup& backup) {
    backup.pending = false;
    const BackupPrompts& p = backup.prompts;
    if (p.set_status_colour) p.set_status_colour(5, 1, 15);
    show(p.help_line, "           BACKING  UP  ->  Quillpad.tbl and Quillpad.cfg                ");

    for (const BackupStep& step : backup_steps) {
        int h = platform::file_open(step.source, platform::open_read);
        if (h < 0) {
            show(p.message_box, step.cannot_find);
            return 0;
        }
        long n = platform::file_length(h);
        static_cast<void>(platform::file_close(h));  // only read
        if (n < 0) {
            show(p.message_box, step.cannot_find);
            return 0;
        }
        if (free_bytes() < static_cast<long long>(n) + 1000) {
            // Going on skips this copy and the ones after it.
            return ask_proceed(p) ? 1 : 0;
        }
        switch (platform::file_copy(step.source, step.target)) {
        case platform::CopyResult::ok: break;
        case platform::CopyResult::source_failed: show(p.message_box, step.cannot_find); return 0;
        case platform::CopyResult::target_failed: show(p.message_box, step.cannot_open); return 0;
        default: show(p.message_box, step.cannot_write); return 0;
        }
    }
    return 1;
}

void first_save_backup(FirstSaveBackup& backup) {
    if (backup.pending) table_backup(backup);
}

}  // namespace printer_files
