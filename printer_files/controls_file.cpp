/*
 * Reads and changes a pair of files: a table of fixed-size printer records, and a controls file
 * whose sections are found through a slot directory. Byte 30 of a record names its slot and so
 * ties the two together. The operations that open or change the files run under the printer files'
 * lock, and the changes work on copies in memory that are written as the last step, so an error
 * before that leaves both files as they were. A change to both goes through pair_replace. Printer
 * numbers count from 1 and shift when a printer is deleted, while the slot identifies a printer
 * across calls.
 */
#include "printer_files/controls_file.h"

#include <algorithm>
#include <set>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "printer_files/whole_file.h"

namespace printer_files {

namespace {

// Writes a changed controls file; 0 or pf_cfg_write_failed.
int write_controls(const std::vector<uint8_t>& bytes) {
    return rewrite_file(controls_file, bytes) ? 0 : pf_cfg_write_failed;
}

// Replaces the printer files in the current directory of a drive ("" for the current drive) as
// one step; 0, pf_tbl_write_failed or pf_cfg_write_failed.
int pair_replace(const std::string& drive, const std::vector<uint8_t>& table, const std::vector<uint8_t>& controls) {
    // The table goes first and the controls second, and the result is read in that order: 1 blames
    // the table, any other failure the controls.
    switch (rewrite_pair(drive + table_file, table, drive + controls_file, controls)) {
    case 0: return 0;
    case 1: return pf_tbl_write_failed;
    default: return pf_cfg_write_failed;
    }
}

}  // namespace

// Takes no lock itself; the callers here hold it. The offsets in directory refer to bytes as read,
// so they no longer hold once a section is added, cut or resized.
int controls_read_all(std::vector<uint8_t>& bytes, SlotDirectory& directory) {
    printer_files_recover();
    switch (platform::file_read_whole(controls_file, max_file_size, bytes)) {
    case platform::WholeRead::ok: break;
    case platform::WholeRead::cannot_open: return pf_cfg_cannot_open;
    case platform::WholeRead::read_error: return pf_cfg_read_error;
    case platform::WholeRead::too_long: return pf_cfg_too_long;
    }
    return slot_directory_read(bytes.data(), bytes.size(), directory);
}

namespace {

// Gives the slot on success, otherwise a result code. The file contents reach out only after the
// number and the slot have been checked; the codes and load are filled only for whole_section.
int controls_open_unlocked(int n, bool whole_section, ControlsView& out) {
    std::vector<uint8_t> table;
    if (int rc = table_read_all(table, false); rc != 0) return rc;
    // The division counts whole records only. Printer 3 is then the record at 2 * record_size.
    if (n < 1 || static_cast<std::size_t>(n) > table.size() / record_size) return pf_no_such_printer;
    PrinterRecord record = record_decode(table.data() + (n - 1) * record_size);

    std::vector<uint8_t> file;
    SlotDirectory dir;
    if (int rc = controls_read_all(file, dir); rc != 0) return rc;
    int slot = record.controls_slot;
    long len = static_cast<long>(file.size());
    // Must pass before the offset is used as an index into the file.
    if (int rc = slot_check(slot, dir, len); rc != 0) return rc;

    long m = dir.offset(slot);
    long l = controls_section_length(slot, dir, len);
    out.slot = slot;
    out.record = record;
    out.section.head = head_decode(file.data() + m);
    if (whole_section) {
        escape_table_set_labels(out.section.codes);
        // The section length includes the head, so the codes begin head_size further on and are
        // that much shorter.
        out.load = controls_load_section(file.data() + m + head_size, static_cast<std::size_t>(l) - head_size,
                                         out.section);
    }
    // Moved out last, since the offset and the length above are taken from it.
    out.directory = std::move(dir);
    return slot;
}

// A slot no printer's record names any more (another user deleted the printer): the change is
// refused. A table that cannot be read says nothing here; the change goes on as it would.
bool slot_gone(int slot) {
    std::vector<uint8_t> table;
    if (table_read_all(table, false) != 0) return false;
    // Bytes after the last whole record are not looked at.
    for (std::size_t at = 0; at + record_size <= table.size(); at += record_size)
        if (table[at + 30] == slot) return false;
    return true;
}

}  // namespace

int controls_open(int n, bool whole_section, ControlsView& out) {
    // Under the lock, so both files are read as one pair, never between the two renames of
    // another user's change.
    return with_printer_files_locked([&] { return controls_open_unlocked(n, whole_section, out); });
}

// The slot comes from an earlier controls_open, whose lock is long released, so everything is read
// and checked again here. A controls file that cannot be opened is reported as one that cannot be
// found.
int controls_write_head(int slot, const PrinterControls& head, FirstSaveBackup& backup) {
    return with_printer_files_locked([&]() -> int {
        first_save_backup(backup);
        std::vector<uint8_t> file;
        SlotDirectory dir;
        int rc = controls_read_all(file, dir);
        if (rc == pf_cfg_cannot_open) return pf_cfg_cannot_find;
        if (rc != 0) return rc;
        if (slot_gone(slot)) return pf_no_such_printer;
        if (rc = slot_check(slot, dir, static_cast<long>(file.size())); rc != 0) return rc;
        // Overwrites the head in place: the file keeps its length and the directory its offsets.
        head_encode(head, file.data() + dir.offset(slot));
        return write_controls(file);
    });
}

int controls_save_section(int slot, const ControlsSection& section, FirstSaveBackup& backup) {
    return with_printer_files_locked([&]() -> int {
        first_save_backup(backup);
        std::vector<uint8_t> file;
        SlotDirectory dir;
        if (int rc = controls_read_all(file, dir); rc != 0) return rc;
        // Checked under the same lock as the write, so no other user can delete the printer in
        // between.
        if (slot_gone(slot)) return pf_no_such_printer;
        // Works on the bytes alone. The directory read above is not passed on; reading it has
        // shown that it can be decoded.
        if (int rc = controls_bytes_save(file, slot, controls_section_bytes(section)); rc != 0) return rc;
        return write_controls(file);
    });
}

// Gives the new slot on success. The table is not touched, so no record is made to name the new
// section; printer_copy does both in one step.
int controls_append_copy(int model_slot, FirstSaveBackup& backup) {
    return with_printer_files_locked([&]() -> int {
        first_save_backup(backup);
        std::vector<uint8_t> file;
        SlotDirectory dir;
        if (int rc = controls_read_all(file, dir); rc != 0) return rc;
        int new_slot = 0;
        if (int rc = controls_bytes_append_copy(file, model_slot, new_slot); rc != 0) return rc;
        if (int rc = write_controls(file); rc != 0) return rc;
        return new_slot;
    });
}

// Does not look at the table: the caller must know that no remaining printer needs these sections.
// printers_without makes that check itself.
int controls_remove_sections(const std::vector<int>& slots, FirstSaveBackup& backup) {
    return with_printer_files_locked([&]() -> int {
        first_save_backup(backup);
        std::vector<uint8_t> file;
        SlotDirectory dir;
        if (int rc = controls_read_all(file, dir); rc != 0) return rc;
        if (int rc = controls_bytes_remove(file, slots); rc != 0) return rc;
        return write_controls(file);
    });
}

namespace {

// The printer whose record names the slot now (the first one), or 0.
int printer_with_slot(const std::vector<uint8_t>& table, int slot) {
    // The record at offset 2 * record_size is printer 3. Numbers begin at 1, so 0 is free to mean
    // that none was found.
    for (std::size_t at = 0; at + record_size <= table.size(); at += record_size)
        if (table[at + 30] == slot) return static_cast<int>(at / record_size) + 1;
    return 0;
}

}  // namespace

int printer_copy(int model, std::string_view name, FirstSaveBackup& backup, int model_slot) {
    return with_printer_files_locked([&]() -> int {
        first_save_backup(backup);
        std::vector<uint8_t> table;
        if (int rc = table_read_all(table, true); rc != 0) return rc;
        int count = static_cast<int>(table.size() / record_size);
        // A number may be out of date. If the model was printer 3 with slot 5 and another user has
        // deleted printer 2, slot 5 is now found at printer 2. A model_slot of 0 skips this and
        // takes the number as given; a slot not found makes model 0, which the next test refuses.
        if (model_slot != 0 && (model < 1 || model > count || table[(model - 1) * record_size + 30] != model_slot))
            model = printer_with_slot(table, model_slot);
        if (model < 1 || model > count) return pf_no_such_printer;
        if (table.size() + record_size > max_file_size) return pf_tbl_too_long;

        std::vector<uint8_t> file;
        SlotDirectory dir;
        if (int rc = controls_read_all(file, dir); rc != 0) return rc;
        PrinterRecord record = record_decode(table.data() + (model - 1) * record_size);
        // The copy is made in new_file and new_table, and nothing reaches the disk until both are
        // complete.
        std::vector<uint8_t> new_file = file;
        int new_slot = 0;
        if (int rc = controls_bytes_append_copy(new_file, record.controls_slot, new_slot); rc != 0) return rc;
        // A record already naming slot N + 1 would end up sharing it with the copy.
        for (int n = 1; n <= count; ++n)
            if (table[(n - 1) * record_size + 30] == new_slot) return pf_cfg_damaged;

        record.controls_slot = static_cast<uint8_t>(new_slot);
        record_set_name(record, name);
        std::vector<uint8_t> new_table = table;
        table_bytes_append(new_table, record);

        if (int rc = pair_replace("", new_table, new_file); rc != 0) return rc;
        // The record was appended, so the copy is the last printer.
        return count + 1;
    });
}

// Works in memory only, without files or lock. The results are swapped in at the very end, so on
// an error new_table and new_controls keep what they held. Deleting every printer is not refused
// here but in printer_delete.
int printers_without(const std::vector<uint8_t>& table, const std::vector<uint8_t>& controls,
                     const std::vector<int>& numbers, std::vector<uint8_t>& new_table,
                     std::vector<uint8_t>& new_controls) {
    if (table.size() % record_size != 0) return pf_tbl_damaged;
    int count = static_cast<int>(table.size() / record_size);
    // The set drops numbers given twice, which would otherwise count as two printers.
    std::set<int> gone(numbers.begin(), numbers.end());
    if (std::any_of(gone.begin(), gone.end(), [count](int n) { return n < 1 || n > count; }))
        return pf_no_such_printer;
    SlotDirectory dir;
    if (int rc = slot_directory_read(controls.data(), controls.size(), dir); rc != 0) return rc;

    // The sections to cut, in printer order. A printer whose slot holds no section (0, beyond the
    // count, never used) has nothing to cut: only its record goes. A section that a printer staying
    // also uses, through its slot or another slot word at the same offset, is not cut: the removal
    // is refused.
    std::vector<int> slots;
    // Offsets are compared rather than slots, because two slots may lead to one section. If
    // printer 1 has slot 4, printer 2 has slot 6 and both lie at offset 500, deleting printer 1
    // alone finds 500 among the kept ones and is refused.
    std::set<uint16_t> kept_offsets;
    for (int n = 1; n <= count; ++n) {
        int slot = table[(n - 1) * record_size + 30];
        if (!slot_has_section(slot, dir)) continue;
        if (gone.count(n)) slots.push_back(slot);
        else kept_offsets.insert(dir.offset(slot));
    }
    for (int s : slots)
        if (kept_offsets.count(dir.offset(s))) return pf_slot_shared;

    std::vector<uint8_t> cut = controls;
    if (int rc = controls_bytes_remove(cut, slots); rc != 0) return rc;
    std::vector<uint8_t> kept = table;
    table_bytes_remove(kept, std::vector<int>(gone.begin(), gone.end()));
    new_controls.swap(cut);
    new_table.swap(kept);
    return 0;
}

int printer_delete(const std::vector<int>& numbers, FirstSaveBackup& backup, int& current_printer,
                   const std::vector<int>& slots) {
    return with_printer_files_locked([&]() -> int {
        std::vector<uint8_t> table;
        if (int rc = table_read_all(table, true); rc != 0) return rc;
        int count = static_cast<int>(table.size() / record_size);
        // The printers as they stand now: each the one that names its slot (a printer another user
        // deleted meanwhile is gone already).
        std::vector<int> now = numbers;
        // Without one slot for each number the numbers are used as they stand.
        if (slots.size() == numbers.size()) {
            now.clear();
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                const int n = numbers[i];
                // The range test comes first, as the number may lie beyond a table that has
                // shrunk.
                const bool same = n >= 1 && n <= count && table[(n - 1) * record_size + 30] == slots[i];
                if (const int k = same ? n : printer_with_slot(table, slots[i]); k != 0) now.push_back(k);
            }
        }
        std::set<int> gone(now.begin(), now.end());
        if (std::any_of(gone.begin(), gone.end(), [count](int n) { return n < 1 || n > count; }))
            return pf_no_such_printer;
        // Compares distinct printers, so a repeated number cannot trigger the refusal. If all the
        // chosen printers were gone already, the set is empty and the call goes on with nothing to
        // cut.
        if (count > 0 && static_cast<int>(gone.size()) == count) return pf_cannot_delete_all;

        // Comes after the refusals above, so a request turned down there makes no backup.
        first_save_backup(backup);
        if (int rc = table_read_all(table, true); rc != 0) return rc;
        std::vector<uint8_t> file;
        SlotDirectory dir;
        if (int rc = controls_read_all(file, dir); rc != 0) return rc;
        std::vector<uint8_t> new_table, new_file;
        if (int rc = printers_without(table, file, now, new_table, new_file); rc != 0) return rc;
        if (int rc = pair_replace("", new_table, new_file); rc != 0) return rc;
        // Reset only after the files are written: the printers behind a deleted one have moved up,
        // so the old number may now mean another.
        current_printer = 0;
        return 0;
    });
}

int printer_pair_write(const std::string& drive, const std::vector<uint8_t>& table,
                       const std::vector<uint8_t>& controls) {
    // The drive also goes to the lock, so it is taken for the files that are replaced, not for
    // those of the current drive.
    return with_printer_files_locked([&] { return pair_replace(drive, table, controls); }, drive);
}

}  // namespace printer_files
