// Checks a pair of printer files (quillpad.tbl with quillpad.cfg, or the backups TBL.BAK with
// CFG.BAK) and builds the repaired pair for the faults that need no guess.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checker/findings.h"

namespace checker {

struct PrinterPairFiles {
    std::string table_label, controls_label;
    std::optional<std::vector<uint8_t>> table, controls;  // none: the file does not exist
};

struct PrinterPairCheck {
    Findings findings;
    bool readable = true;   // the programs can use the pair as it is, or once repaired
    bool whole = true;      // no damage at all
    int printers = 0;       // whole records of the table
    std::vector<uint8_t> table, controls;  // the repaired pair
    bool changed = false;
};

// Faults: a table or controls file longer than the 65,535 bytes the programs read; a piece shorter
// than a record at the end of the table (repair: cut off); a slot directory that runs past the
// file, or slot words pointing past its end (repair: such a word marks a slot without a section);
// a record naming a slot the directory does not hold, a slot without a section, or one too short
// for its head (repair: the record is dropped, since no program can use it); a section that does
// not read to its end mark (repair: the section rewritten as a save writes it, with every entry
// the programs read from it). One file of the pair without the other is damage left as it is.
// repairs false: the pair is only reported (the backups).
PrinterPairCheck check_printer_pair(const PrinterPairFiles& files, bool repairs);

}  // namespace checker
