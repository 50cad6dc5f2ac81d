// The merge of driver files into the printer files: one PrinterRecord appended to quillpad.tbl and
// one section appended to quillpad.cfg per driver, added to the printers installed or replacing
// them all. Both files change together, as one step, or neither does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace install {

enum MergeMode : int { merge_add = 0, merge_overwrite = 1 };

// Results of a merge.
enum MergeResult : int {
    merge_done = 1,      // at least one printer installed and both files written
    merge_nothing = 0,   // nothing installed: a file could not be read or written, the controls file
                         // would grow past what the store reads, or no driver could be installed
    merge_no_slot = -1,  // no free controls slot for some drivers: they are left out, and a last
                         // message says how many (the printers that found a slot are installed)
};

// No more slots are given out once the count word reaches this.
constexpr int merge_printer_max = 99;

// A driver file given to the merge: its path and its bytes, when it could be read.
struct DriverSource {
    std::string path;
    enum Read { read_ok, not_found, unreadable } read = read_ok;
    std::vector<uint8_t> bytes;
    bool cut = false;  // the file holds more than bytes (what follows the driver's lines is not read)
};

// The printer files as bytes; a file that does not exist is marked so.
struct PrinterFileBytes {
    bool table_exists = false, controls_exists = false;
    std::vector<uint8_t> table, controls;
};

// What a merge did besides its result.
struct MergeReport {
    int installed = 0;                  // printers appended
    std::vector<std::string> messages;  // in order, for the bottom row
};

// The merge on the files' bytes, changing files in place. In add mode with both files present the
// printers are added, once the controls file passes the store's checks (controls_bytes_check:
// otherwise nothing is installed and the store's message given); otherwise (overwrite mode, or a
// file missing) both start anew: the controls file as the count and 61 spare slot words, all 0,
// the table empty. A driver whose name is installed already (or earlier in the list) is skipped
// without a message. A new printer never gets a slot another record names. Messages name every
// driver that could not be installed.
int merge_bytes(int mode, PrinterFileBytes& files, const std::vector<DriverSource>& drivers, MergeReport& report);

// The merge on quillpad.tbl and quillpad.cfg in the current directory, reading the drivers from
// their paths. The files are read and replaced under their lock (printer_files_lock; a wait given
// up installs nothing, with the store's pf_in_use message). Nothing is written unless a printer
// was installed; then both files are replaced together through scratch files, and a failure
// leaves both as they were.
int install_merge(int mode, const std::vector<std::string>& paths, MergeReport& report);

}  // namespace install
