/*
 * Works on copies of a printer table and its controls file, in passes that build on each other:
 * file sizes, the partial last record, the slot directory, then each record with the section its
 * slot points to. Faults become findings as they are met, but bad records and broken sections are
 * only noted and dealt with after the record loop, so the numbers and offsets in the messages
 * match the files as read. Sections are then rewritten one at a time, with the directory reread
 * around each save because a save shifts offsets. Report-only runs skip that last stage.
 */
#include "checker/check_printer_pair.h"

#include <algorithm>
#include <set>

#include "platform/bytes.h"
#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"

namespace checker {

using namespace printer_files;

namespace {

// n counts from 1, so the first record is shown at offset 0. The pointer must lead to a whole
// record, as the name is decoded from it.
std::string printer_where(int n, const uint8_t* record) {
    const PrinterRecord r = record_decode(record);
    return "printer " + std::to_string(n) + " \"" + record_name(r) + "\" (offset " +
           std::to_string((n - 1) * static_cast<long>(printer_files::record_size)) + ")";
}

// The texts are the middle of a sentence: the caller puts the printer before them and the bytes
// used after them. A section that stopped at its end mark never gets that far, hence the empty
// text.
const char* stop_text(LoadStop stop) {
    switch (stop) {
    case LoadStop::end_of_data: return "ends without its end mark";
    case LoadStop::bad_tag: return "holds an entry with an unknown tag";
    case LoadStop::bad_length: return "holds an escape code longer than 151 bytes";
    case LoadStop::end_mark: break;
    }
    return "";
}

// The section of a slot as a save writes it, from the entries the reader takes out of its extent.
std::vector<uint8_t> rebuilt_section(const std::vector<uint8_t>& file, const SlotDirectory& dir, int slot) {
    // The slot must have passed slot_check: if the section had no room for its head, length minus
    // head_size below would wrap to a huge unsigned value.
    const long at = dir.offset(slot);
    const long length = controls_section_length(slot, dir, static_cast<long>(file.size()));
    ControlsSection section;
    section.head = head_decode(file.data() + at);
    escape_table_set_labels(section.codes);
    // The stop reason is not looked at, since a section that comes here is known to break off; the
    // entries taken in before the stop are what gets written out.
    controls_load_section(file.data() + at + head_size, static_cast<std::size_t>(length) - head_size, section);
    return controls_section_bytes(section);
}

}  // namespace

PrinterPairCheck check_printer_pair(const PrinterPairFiles& files, bool repairs) {
    PrinterPairCheck out;
    const std::string& tl = files.table_label;
    const std::string& cl = files.controls_label;
    const std::string cut_repair = repairs ? "the partial record is cut off" : left_as_is;
    const std::string drop_repair = repairs ? "the record is dropped" : left_as_is;

    // With both files absent the result keeps its defaults: readable, whole, no printers and no
    // finding.
    if (!files.table || !files.controls) {
        if (files.table || files.controls) {
            add_damage(out.findings, files.table ? tl : cl, "",
                       "the file has no " + (files.table ? cl : tl) + " beside it; the two only make sense together",
                       left_as_is, false);
            out.readable = out.whole = false;
        }
        return out;
    }
    out.table = *files.table;
    out.controls = *files.controls;

    // Both files are measured before the return below, so two oversized files give two findings.
    for (auto [bytes, label] : {std::pair{&out.table, &tl}, {&out.controls, &cl}}) {
        if (bytes->size() > max_file_size) {
            add_damage(out.findings, *label, "",
                       std::to_string(bytes->size()) + " bytes: longer than the 65535 bytes the programs read",
                       left_as_is, false);
            out.readable = out.whole = false;
        }
    }
    if (!out.readable) return out;

    // The integer division drops the remainder, so printers counts whole records only. The copy is
    // trimmed in report-only runs as well, and changed is set with it.
    const std::size_t stray = out.table.size() % printer_files::record_size;
    out.printers = static_cast<int>(out.table.size() / printer_files::record_size);
    if (stray != 0) {
        add_damage(out.findings, tl, "offset " + std::to_string(out.table.size() - stray),
                   "a partial record of " + bytes_text(stray) + " after the last whole record", cut_repair,
                   repairs);
        out.table.resize(out.table.size() - stray);
        out.changed = true;
    }

    // The slot directory: the count and its words must lie in the file; words past the end are
    // cleared so the rest of the file can be read.
    std::vector<uint8_t>& cfg = out.controls;
    // The size test comes first because the count itself takes two bytes. The directory is that
    // count plus one word per slot: a count of 60 needs 2 + 2 * 60 = 122 bytes.
    if (cfg.size() < 2 || 2 + 2 * std::size_t{platform::read_le16(cfg.data())} > cfg.size()) {
        add_damage(out.findings, cl, "offset 0",
                   cfg.size() < 2 ? "too short for its slot directory"
                                  : "the slot directory of " + std::to_string(platform::read_le16(cfg.data())) +
                                        " words runs past the end of the file",
                   left_as_is, false);
        out.readable = out.whole = false;
        return out;
    }
    const int count = platform::read_le16(cfg.data());
    for (int k = 1; k <= count; ++k) {
        // Word 0 is the count, so slot k sits at byte 2 * k. A word equal to the file size passes
        // here and is left to slot_check.
        const uint16_t word = platform::read_le16(cfg.data() + 2 * k);
        if (word <= cfg.size()) continue;
        add_damage(out.findings, cl, "slot " + std::to_string(k) + " (offset " + std::to_string(2 * k) + ")",
                   "points at offset " + std::to_string(word) + ", past the end of the file (" +
                       std::to_string(cfg.size()) + " bytes): the file is cut short",
                   repairs ? "the slot is marked as holding no section" : left_as_is, repairs);
        // Zero marks a slot without a section, so a record naming this slot gets a finding of its
        // own in the loop below.
        platform::write_le16(cfg.data() + 2 * k, 0);
        out.changed = true;
    }
    SlotDirectory dir;
    slot_directory_read(cfg.data(), cfg.size(), dir);

    // Each record's slot and section.
    std::vector<int> dropped;
    std::set<int> rebuilt;
    for (int n = 1; n <= out.printers; ++n) {
        const uint8_t* record = out.table.data() + (n - 1) * printer_files::record_size;
        const int slot = record_decode(record).controls_slot;
        const std::string where = printer_where(n, record);
        // The tests go from coarse to fine: the number must lie in the directory before its word
        // is looked up, and a section must exist before its length is judged. Only the first
        // failure is reported.
        std::string problem;
        if (slot < 1 || slot > dir.count)
            problem = "names slot " + std::to_string(slot) + ", which the slot directory of " +
                      std::to_string(dir.count) + " slots does not hold";
        else if (!slot_has_section(slot, dir))
            problem = "names slot " + std::to_string(slot) + ", which holds no section";
        else if (slot_check(slot, dir, static_cast<long>(cfg.size())) != 0)
            problem = "names slot " + std::to_string(slot) + ", whose section is too short for its head";
        if (!problem.empty()) {
            add_damage(out.findings, tl, where, problem, drop_repair, repairs);
            // Removal waits until the loop is over; taking the record out now would shift the
            // later ones, and n would no longer lead to the right offset.
            dropped.push_back(n);
            continue;
        }
        // Several records may name one slot; its broken section is reported once, under the first
        // of them.
        if (rebuilt.count(slot)) continue;
        const long at = dir.offset(slot);
        const long length = controls_section_length(slot, dir, static_cast<long>(cfg.size()));
        ControlsSection section;
        const LoadResult r =
            controls_load_section(cfg.data() + at + head_size, static_cast<std::size_t>(length) - head_size, section);
        if (r.stop == LoadStop::end_mark) continue;
        add_damage(out.findings, cl, "slot " + std::to_string(slot) + " (offset " + std::to_string(at) + ")",
                   std::string("the section of ") + where + " " + stop_text(r.stop) + " (after " +
                       std::to_string(r.used) + " of its " + std::to_string(length - static_cast<long>(head_size)) +
                       " entry bytes)",
                   repairs ? "the section is rewritten with the entries read before the fault" : left_as_is, repairs);
        rebuilt.insert(slot);
    }
    if (repairs) {
        std::set<long> moved;  // old offsets already rewritten
        for (int slot : rebuilt) {
            // Each save moves the section to the end and renumbers the others' offsets; slot words
            // that shared the section's offset follow it.
            SlotDirectory now;
            // Read anew for each slot, since the save for an earlier one has changed the offsets.
            slot_directory_read(cfg.data(), cfg.size(), now);
            const uint16_t old_at = now.offset(slot);
            if (moved.count(old_at) || slot_check(slot, now, static_cast<long>(cfg.size())) != 0) continue;
            const std::vector<uint8_t> section = rebuilt_section(cfg, now, slot);
            if (controls_bytes_save(cfg, slot, section) != 0) {
                add_damage(out.findings, cl, "slot " + std::to_string(slot),
                           "the rewritten section would not fit the 65535 bytes the programs read", left_as_is, false);
                out.readable = false;
                continue;
            }
            SlotDirectory after;
            slot_directory_read(cfg.data(), cfg.size(), after);
            // The comparison uses the offsets from before the save, when sharing slots still
            // agreed. If slots 2 and 5 both held 300 and the save put slot 2 at 900, slot 5 is set
            // to 900 too.
            for (int k = 1; k <= now.count; ++k)
                if (k != slot && now.offset(k) == old_at) platform::write_le16(cfg.data() + 2 * k, after.offset(slot));
            moved.insert(after.offset(slot));
            out.changed = true;
        }
        if (!dropped.empty()) {
            table_bytes_remove(out.table, dropped);
            out.changed = true;
        }
    }
    // Without repairs the bad records stay in the table, and so in the count.
    out.printers -= repairs ? static_cast<int>(dropped.size()) : 0;
    if (out.printers > 100)
        add_notice(out.findings, tl, "", std::to_string(out.printers) + " printers: the printer lists show the first 100");
    // Mended damage counts too, so a repaired pair has whole false while readable can still be
    // true.
    out.whole = damage_count(out.findings) == 0;
    return out;
}

}  // namespace checker
