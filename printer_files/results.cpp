/*
 * Turns a result code into the fixed text a screen shows for it, through one switch that keeps no
 * state.
 */
#include "printer_files/results.h"

namespace printer_files {

// Expects a code, not a count: table_append_record returns a positive printer number on success,
// and passing such a 5 here would give the general error text, so callers test the sign first.
std::string printer_files_message(int result) {
    switch (result) {
    case pf_ok: return "";
    case pf_tbl_cannot_open: return "Cannot open  Quillpad.tbl  file";
    case pf_cfg_cannot_open: return "Cannot open  Quillpad.cfg  file";
    // table_write_record reports a table it cannot open under this code, so a save shows this text
    // where a listing shows the one above.
    case pf_tbl_cannot_find: return "  Cannot find  Quillpad.tbl ";
    case pf_cfg_cannot_find: return "  Cannot find  Quillpad.cfg ";
    case pf_tbl_read_error: return "Error file read - Quillpad.tbl file";
    case pf_cfg_read_error: return "Error file read - Quillpad.cfg file";
    case pf_tbl_damaged: return " Quillpad.tbl is damaged - nothing was changed ";
    case pf_cfg_damaged: return " Quillpad.cfg is damaged - nothing was changed ";
    case pf_tbl_too_long: return " Quillpad.tbl is longer than 65535 bytes - not changed ";
    case pf_cfg_too_long: return " Quillpad.cfg is longer than 65535 bytes - not changed ";
    case pf_cfg_would_overflow: return " Quillpad.cfg would grow past 65535 bytes - not changed ";
    case pf_tbl_write_failed: return " Cannot write  Quillpad.tbl  (disk full?) - nothing was changed ";
    case pf_cfg_write_failed: return " Cannot write  Quillpad.cfg  (disk full?) - nothing was changed ";
    case pf_no_such_printer: return " No such printer in Quillpad.tbl ";
    case pf_slot_missing: return " Printer controls missing from Quillpad.cfg - nothing was changed ";
    case pf_no_free_slot: return " No free printer slot (255 in use) - nothing was changed ";
    case pf_cannot_delete_all: return " ERROR - Cannot delete ALL printers ";
    case pf_slot_shared: return " Printers share controls in Quillpad.cfg - nothing was changed ";
    case pf_in_use: return " Quillpad.tbl is in use by another user - not changed ";
    // The parameter is a plain int, so a code added to the enum without its own case compiles and
    // ends up here.
    default: return " Printer files error - nothing was changed ";
    }
}

}  // namespace printer_files
