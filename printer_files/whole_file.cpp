/*
 * Joins the printer file names to the platform's locking, rewriting and recovery calls. The
 * table's name stands for the pair both when locking and when recovering, so every caller must
 * reach the files through the same names.
 */
#include "printer_files/whole_file.h"

#include "platform/dos_rewrite.h"
#include "printer_files/table_backup.h"

namespace printer_files {

namespace {

platform::FileBytes bytes_of(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

bool rewrite_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    return platform::file_rewrite(path, bytes_of(bytes));
}

int rewrite_pair(const std::string& table_path, const std::vector<uint8_t>& table, const std::string& controls_path,
                 const std::vector<uint8_t>& controls) {
    return platform::commit_pair(table_path, bytes_of(table), controls_path, bytes_of(controls));
}

platform::FileLock printer_files_lock(const std::string& drive) { return printer_files_lock(std::vector{drive}); }

platform::FileLock printer_files_lock(const std::vector<std::string>& drives) {
    std::vector<platform::LockTarget> targets;
    // The drive is put directly before the name, "A:" giving "A:quillpad.tbl", which means the
    // current directory of that drive.
    for (const std::string& drive : drives) targets.push_back({drive + table_file, "Quillpad.tbl"});
    return platform::lock_files(targets);
}

void printer_files_recover(const std::string& drive) {
    platform::commit_recover(drive + table_file);
    // The backups are a pair of their own, recovered separately under their table's name.
    platform::commit_recover(drive + table_backup_file);
}

}  // namespace printer_files
