// The operations on quillpad.cfg, and the two changes that keep quillpad.tbl and quillpad.cfg in step
// (copying and deleting printers). Files are read whole and closed again; every change runs under
// printer_files_lock (whole_file.h) and reads the files there, and is written through scratch
// files renamed over the old names, a change of both as one step that survives a crash
// (rewrite_pair), so a failure leaves the files as they were. pf_in_use: the wait for another
// user's lock was given up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"
#include "printer_files/table_backup.h"

namespace printer_files {

// What controls_open reads for one printer.
struct ControlsView {
    int slot = 0;
    SlotDirectory directory;
    PrinterRecord record;
    ControlsSection section;  // head always; labels, codes and redefinitions when asked for
    LoadResult load;          // how reading the entries ended (when asked for)
};

// Reads printer n's (1-based) slot from quillpad.tbl, the slot directory and the printer's head;
// with whole_section also its entries (the labels are filled in). The slot number, or
// pf_tbl_cannot_open, pf_cfg_cannot_open, pf_no_such_printer, pf_slot_missing, pf_tbl_read_error,
// pf_cfg_read_error, pf_cfg_damaged, pf_tbl_too_long, pf_cfg_too_long, pf_in_use. Both files are
// read under the lock, as one pair.
int controls_open(int n, bool whole_section, ControlsView& out);

// Runs the first-save backup if pending, then writes the head over the slot's head. 0, or
// pf_cfg_cannot_find, pf_no_such_printer (no record names the slot any more), pf_slot_missing,
// pf_cfg_damaged, pf_cfg_too_long, pf_cfg_write_failed.
int controls_write_head(int slot, const PrinterControls& head, FirstSaveBackup& backup);

// Runs the first-save backup if pending, then rebuilds the file with the slot's section, written from
// the section's tables, moved to the end. 0 or a negative result (pf_no_such_printer when no record
// names the slot any more).
int controls_save_section(int slot, const ControlsSection& section, FirstSaveBackup& backup);

// Runs the first-save backup if pending, then adds slot N + 1 as a copy of the model slot's section.
// The new slot, or a negative result. Only quillpad.cfg changes: a copy of a printer uses
// printer_copy.
int controls_append_copy(int model_slot, FirstSaveBackup& backup);

// Runs the first-save backup if pending, then cuts the sections of the slots. 0 or a negative
// result. Only quillpad.cfg changes: deleting printers uses printer_delete.
int controls_remove_sections(const std::vector<int>& slots, FirstSaveBackup& backup);

// Copies printer `model` (1-based) as a new last printer with the given name (blanks to 29
// characters) and slot N + 1, whose section is a byte copy of the model's. With model_slot, the
// model is the printer whose record names that slot when the files are read under the lock
// (another user may have moved it; pf_no_such_printer when it is gone). Both files change or
// neither does. The new printer's number, or a negative result.
int printer_copy(int model, std::string_view name, FirstSaveBackup& backup, int model_slot = 0);

// Deletes the listed printers (1-based) and their sections; at least one printer must remain. A
// printer whose slot holds no section loses only its record. With slots (one per number, the
// controls slot each printer's record named when it was listed), each printer is the one whose
// record names its slot when the files are read under the lock, wherever another user moved it;
// one gone meanwhile is left out. Both files change or neither does; the current printer becomes
// 0. 0, or a negative result (pf_cannot_delete_all, pf_no_such_printer, pf_slot_shared when a
// section to cut is also a remaining printer's, ...).
int printer_delete(const std::vector<int>& numbers, FirstSaveBackup& backup, int& current_printer,
                   const std::vector<int>& slots = {});

// The bytes of both files without the listed printers (1-based): their records go, and the
// sections that only they use are cut (controls_bytes_remove); the slot words and the count stay.
// A printer whose slot holds no section loses only its record. 0, or pf_tbl_damaged,
// pf_no_such_printer, pf_cfg_damaged, pf_slot_shared (nothing is filled in then).
int printers_without(const std::vector<uint8_t>& table, const std::vector<uint8_t>& controls,
                     const std::vector<int>& numbers, std::vector<uint8_t>& new_table,
                     std::vector<uint8_t>& new_controls);

// Writes a pair of printer files as quillpad.tbl and quillpad.cfg in the current directory of a
// drive ("A:", or "" for the current directory), under that pair's lock, as one step that survives
// a crash (rewrite_pair). 0, or pf_tbl_write_failed, pf_cfg_write_failed (both files there as they
// were), pf_in_use.
int printer_pair_write(const std::string& drive, const std::vector<uint8_t>& table,
                       const std::vector<uint8_t>& controls);

// Reads quillpad.cfg whole and its directory: pf_cfg_cannot_open, pf_cfg_read_error,
// pf_cfg_too_long, pf_cfg_damaged.
int controls_read_all(std::vector<uint8_t>& bytes, SlotDirectory& directory);

}  // namespace printer_files
