// The first-save backup: before the first change to quillpad.tbl or quillpad.cfg in a run, both are
// copied to tbl.bak and cfg.bak.
#pragma once

#include <functional>
#include <string>

namespace printer_files {

// Screen hooks the backup talks through; the utility fills them from its window kernel. An empty
// hook does nothing (ask_yes_no then answers 'N').
struct BackupPrompts {
    std::function<void(const std::string&)> help_line;
    std::function<void(const std::string&)> message_box;
    // 'Y', 'N' (either case) or 27 for Esc.
    std::function<int(const std::string&)> ask_yes_no;
    // Sets an attribute role of the bottom status line.
    std::function<void(int role, int background, int foreground)> set_status_colour;
};

// One per run of the utility: pending from the start, cleared by the first backup attempt.
struct FirstSaveBackup {
    bool pending = true;
    BackupPrompts prompts;
};

inline constexpr const char* table_file = "quillpad.tbl";
inline constexpr const char* controls_file = "quillpad.cfg";
inline constexpr const char* table_backup_file = "tbl.bak";
inline constexpr const char* controls_backup_file = "cfg.bak";

// Clears the pending flag and copies both files, each whole, read under their lock. 1 when both
// copies were made or the user chose to go on without them, 0 when the backup stopped (its
// message has been shown) or the wait for another user's lock was given up (still pending then).
int table_backup(FirstSaveBackup& backup);

// Runs table_backup when it is still pending; what it returns does not stop the save that asked.
void first_save_backup(FirstSaveBackup& backup);

}  // namespace printer_files
