// The operations on quillpad.tbl, in the current directory. Each opens the file and closes it
// before it returns; every change runs under printer_files_lock (whole_file.h), reads the file
// there and is written through a scratch file renamed over the old name. pf_in_use: the wait for
// another user's lock was given up.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "printer_files/printer_record.h"
#include "printer_files/table_backup.h"

namespace printer_files {

struct TableList {
    int count = 0;                   // whole records in the file
    std::vector<std::string> lines;  // " %d.%30s" for printers 1..count
    std::vector<int> slots;          // the controls slot of printers 1..count
    std::size_t stray_bytes = 0;     // a piece shorter than a record at the end (ignored)
};

// Lists the printers and moves the current printer (0-based) to 0 when it lies beyond the list.
// The count, or pf_tbl_cannot_open / pf_tbl_read_error / pf_tbl_too_long.
int table_list(TableList& out, int& current_printer);

// Reads printer n (1-based) into record. The number of bytes read (129 on success; fewer, and the
// record untouched, past the end), or pf_tbl_cannot_open.
long table_read_record(int n, PrinterRecord& record);

// Runs the first-save backup if pending, then writes the record over printer n: the printer whose
// record names the record's controls slot, which is n unless another user removed or added
// printers meanwhile. 0, or pf_tbl_cannot_find, pf_no_such_printer (no record names the slot any
// more), pf_tbl_too_long, pf_tbl_write_failed, pf_in_use.
int table_write_record(int n, const PrinterRecord& record, FirstSaveBackup& backup);

// Runs the first-save backup if pending, then adds the record at the end. The new printer's number,
// or pf_tbl_cannot_open, pf_tbl_damaged (length not a multiple of 129), pf_tbl_too_long,
// pf_tbl_write_failed. Only the table changes: a copy of a printer uses printer_copy.
int table_append_record(const PrinterRecord& record, FirstSaveBackup& backup);

// Runs the first-save backup if pending, then removes the listed printers (1-based) and sets the
// current printer to 0. 0, or pf_tbl_cannot_open, pf_tbl_damaged, pf_no_such_printer,
// pf_tbl_too_long, pf_tbl_write_failed. Only the table changes: deleting printers uses
// printer_delete.
int table_remove_records(const std::vector<int>& numbers, FirstSaveBackup& backup, int& current_printer);

// Reads the table whole: pf_tbl_cannot_open, pf_tbl_read_error, pf_tbl_too_long, and with
// whole_records pf_tbl_damaged for a length that is not a multiple of 129.
int table_read_all(std::vector<uint8_t>& bytes, bool whole_records);

}  // namespace printer_files
