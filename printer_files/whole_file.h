// Crash-safe rewrites of the printer files through the platform's whole-file calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printer_files {

// Replaces a file's contents (platform::file_rewrite). On failure the old file is as it was and
// false is returned.
bool rewrite_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Replaces a table and its controls file (quillpad.tbl and quillpad.cfg, here or on another
// drive, or their backups TBL.BAK and CFG.BAK) as one step that survives a crash at any point
// (platform::commit_pair, named after the table). 0 on success, 1 when the table could not be
// written, 2 for the controls file; either failure leaves both files as they were, or, when even
// putting the table back failed, leaves the pair for the next printer_files_recover to finish new.
int rewrite_pair(const std::string& table_path, const std::vector<uint8_t>& table, const std::string& controls_path,
                 const std::vector<uint8_t>& controls);

// Finishes or undoes what a program that ended in the middle of a rewrite_pair left in the current
// directory of a drive ("A:", or "" for the current drive): the pair of printer files and the pair
// of backups each end wholly old or wholly new. Every operation of the store runs it before it
// reads the printer files; a pair another running program is writing is left to that program.
void printer_files_recover(const std::string& drive = "");

}  // namespace printer_files
