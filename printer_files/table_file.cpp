/*
 * Lists, reads and changes the printer records of the table. A change follows one path: take the
 * lock, run the pending backup, read the whole table afresh, alter the bytes in memory and replace
 * the file through rewrite_file. Listing and reading one record take no lock, so a printer number
 * held by a screen can be out of date by the time it saves.
 */
#include "printer_files/table_file.h"

#include <algorithm>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/controls_format.h"
#include "printer_files/results.h"
#include "printer_files/whole_file.h"

namespace printer_files {

int table_read_all(std::vector<uint8_t>& bytes, bool whole_records) {
    printer_files_recover();
    switch (platform::file_read_whole(table_file, max_file_size, bytes)) {
    case platform::WholeRead::ok: break;
    case platform::WholeRead::cannot_open: return pf_tbl_cannot_open;
    case platform::WholeRead::read_error: return pf_tbl_read_error;
    case platform::WholeRead::too_long: return pf_tbl_too_long;
    }
    // Listing and overwriting accept a stray piece at the end. Appending and removing ask for
    // whole records, because a record added behind a stray piece would not start on a multiple of
    // 129.
    if (whole_records && bytes.size() % record_size != 0) return pf_tbl_damaged;
    return 0;
}

int table_list(TableList& out, int& current_printer) {
    std::vector<uint8_t> bytes;
    if (int rc = table_read_all(bytes, false); rc != 0) return rc;
    TableList list;
    list.count = static_cast<int>(bytes.size() / record_size);
    list.stray_bytes = bytes.size() % record_size;
    for (int n = 1; n <= list.count; ++n) {
        const PrinterRecord record = record_decode(bytes.data() + (n - 1) * record_size);
        list.lines.push_back(table_list_line(n, record));
        list.slots.push_back(record.controls_slot);
    }
    current_printer = current_printer_fix(current_printer, list.count);
    out = std::move(list);
    return out.count;
}

long table_read_record(int n, PrinterRecord& record) {
    printer_files_recover();
    int h = platform::file_open(table_file, platform::open_read);
    if (h < 0) return pf_tbl_cannot_open;
    uint8_t buf[record_size];
    long got = 0;
    // Printer 3 starts at byte 2 * 129 = 258. A number below 1 or a failed seek skips the reading,
    // so the result is 0, not an error code.
    if (n >= 1 && platform::file_seek(h, static_cast<long>((n - 1) * record_size), platform::seek_set) >= 0) {
        // One read may deliver fewer bytes than asked, so the loop continues until the record is
        // full; end of file or an error ends it with a short count.
        while (got < static_cast<long>(record_size)) {
            long r = platform::file_read(h, buf + got, record_size - static_cast<std::size_t>(got));
            if (r <= 0) break;
            got += r;
        }
    }
    static_cast<void>(platform::file_close(h));  // only read
    if (got == static_cast<long>(record_size)) record = record_decode(buf);
    return got;
}

namespace {

// The printer a record of the table is for now: n while record n names the slot, else the first
// record that does (another user removed or added printers meanwhile); 0 when none does.
int printer_of_slot(const std::vector<uint8_t>& bytes, int n, int slot) {
    const int count = static_cast<int>(bytes.size() / record_size);
    // The slot byte follows the 30 name bytes: for printer 2 it is byte 129 + 30 = 159.
    auto slot_of = [&](int k) { return static_cast<int>(bytes[static_cast<std::size_t>(k - 1) * record_size + 30]); };
    // Record n is tried first because records can share a slot. With slots 4, 7, 4 and n = 3, a
    // plain search for 4 would return printer 1.
    if (n >= 1 && n <= count && slot_of(n) == slot) return n;
    for (int k = 1; k <= count; ++k)
        if (slot_of(k) == slot) return k;
    return 0;
}

}  // namespace

int table_write_record(int n, const PrinterRecord& record, FirstSaveBackup& backup) {
    return with_printer_files_locked([&]() -> int {
        // Runs before the table is read and altered, so the copies hold the state before this
        // change. table_backup takes the lock again, which relies on the lock nesting.
        first_save_backup(backup);
        std::vector<uint8_t> bytes;
        int rc = table_read_all(bytes, false);
        if (rc == pf_tbl_cannot_open) return pf_tbl_cannot_find;
        if (rc != 0) return rc;
        // The record must still carry the slot it was read with, since that slot decides which
        // printer is overwritten.
        const int at = n < 1 ? 0 : printer_of_slot(bytes, n, record.controls_slot);
        if (at == 0) return pf_no_such_printer;
        record_encode(record, bytes.data() + (at - 1) * record_size);
        return rewrite_file(table_file, bytes) ? 0 : pf_tbl_write_failed;
    });
}

int table_append_record(const PrinterRecord& record, FirstSaveBackup& backup) {
    return with_printer_files_locked([&]() -> int {
        first_save_backup(backup);
        std::vector<uint8_t> bytes;
        if (int rc = table_read_all(bytes, true); rc != 0) return rc;
        // With the limit of 65535 bytes, 508 records (65532 bytes) fit and a 509th is refused.
        if (bytes.size() + record_size > max_file_size) return pf_tbl_too_long;
        table_bytes_append(bytes, record);
        if (!rewrite_file(table_file, bytes)) return pf_tbl_write_failed;
        return static_cast<int>(bytes.size() / record_size);
    });
}

int table_remove_records(const std::vector<int>& numbers, FirstSaveBackup& backup, int& current_printer) {
    return with_printer_files_locked([&]() -> int {
        first_save_backup(backup);
        std::vector<uint8_t> bytes;
        if (int rc = table_read_all(bytes, true); rc != 0) return rc;
        int count = static_cast<int>(bytes.size() / record_size);
        // table_bytes_remove skips numbers outside the table, so one bad number has to fail the
        // whole request here, before anything is altered.
        if (std::any_of(numbers.begin(), numbers.end(), [count](int n) { return n < 1 || n > count; }))
            return pf_no_such_printer;
        table_bytes_remove(bytes, numbers);
        if (!rewrite_file(table_file, bytes)) return pf_tbl_write_failed;
        current_printer = 0;
        return 0;
    });
}

}  // namespace printer_files
