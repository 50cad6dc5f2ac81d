#include "tests/printer_files/fuzz/fuzz_entry.h"

#include <vector>

#include "checker/check_printer_pair.h"
#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"

using namespace printer_files;

namespace pf_fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of a slot's extent in a file whose directory is sound.
Bytes extent(const Bytes& file, const SlotDirectory& dir, int slot) {
    long m = dir.offset(slot);
    long l = controls_section_length(slot, dir, static_cast<long>(file.size()));
    return Bytes(file.begin() + m, file.begin() + m + l);
}

// A section's bytes as a save writes them, from its extent.
Bytes rebuilt(const Bytes& section_extent) {
    ControlsSection s;
    s.head = head_decode(section_extent.data());
    controls_load_section(section_extent.data() + head_size, section_extent.size() - head_size, s);
    return controls_section_bytes(s);
}

std::string check_slot(const Bytes& file, const SlotDirectory& dir, int slot) {
    const Bytes own = extent(file, dir, slot);
    const Bytes section = rebuilt(own);

    // Save: the section comes back byte for byte from the end of a sound file.
    Bytes saved = file;
    if (controls_bytes_save(saved, slot, section) == 0) {
        SlotDirectory d;
        if (slot_directory_read(saved.data(), saved.size(), d) != 0) return "save left a damaged directory";
        if (d.count != dir.count) return "save changed the count";
        if (slot_check(slot, d, static_cast<long>(saved.size())) != 0) return "saved slot unusable";
        if (extent(saved, d, slot) != section) return "saved section does not read back";
        if (rebuilt(section) != section) return "a saved section does not save back unchanged";
        if (saved.size() != file.size() - own.size() + section.size()) return "save changed other bytes' length";
    }

    // Copy: slot N + 1 holds the model's extent.
    Bytes copied = file;
    int new_slot = 0;
    if (controls_bytes_append_copy(copied, slot, new_slot) == 0) {
        SlotDirectory d;
        if (slot_directory_read(copied.data(), copied.size(), d) != 0) return "copy left a damaged directory";
        if (new_slot != dir.count + 1 || d.count != new_slot) return "copy gave the wrong slot";
        if (extent(copied, d, new_slot) != own) return "copy is not the model's bytes";
        if (extent(copied, d, slot) != own) return "copy moved the model's bytes";
    }

    // Remove: the file shrinks by the extent and stays sound.
    Bytes cut = file;
    if (controls_bytes_remove(cut, {slot}) == 0) {
        SlotDirectory d;
        if (slot_directory_read(cut.data(), cut.size(), d) != 0) return "remove left a damaged directory";
        if (cut.size() != file.size() - own.size()) return "remove cut the wrong length";
    }
    return "";
}

// The checker on the bytes as quillpad.cfg beside a table of printers on slots 1 to 3 and 200: its
// repair is a fixed point (a second check of the repaired pair finds nothing left to mend).
std::string check_repair(const uint8_t* data, std::size_t size) {
    Bytes table;
    for (int slot : {1, 2, 3, 200}) {
        PrinterRecord r;
        record_set_name(r, "P");
        r.controls_slot = static_cast<uint8_t>(slot);
        table_bytes_append(table, r);
    }
    checker::PrinterPairFiles pair{"T", "C", table, Bytes(data, data + size)};
    const checker::PrinterPairCheck first = checker::check_printer_pair(pair, true);
    if (!first.readable || !first.changed) return "";
    checker::PrinterPairFiles again{"T", "C", first.table, first.controls};
    const checker::PrinterPairCheck second = checker::check_printer_pair(again, true);
    if (second.changed) return "the checker's repair is not a fixed point";
    if (!second.whole) return "the checker's repair left damage it reports as repairable";
    return "";
}

}  // namespace

std::string fuzz_controls_file(const uint8_t* data, std::size_t size) {
    if (std::string err = check_repair(data, size); !err.empty()) return err;
    // The entries reader on its own: it must stay inside the bytes it is given.
    ControlsSection any;
    LoadResult r = controls_load_section(data, size, any);
    if (r.used > size) return "entries reader went past its bytes";

    if (size > max_file_size) return "";
    const Bytes file(data, data + size);
    SlotDirectory dir;
    if (slot_directory_read(file.data(), file.size(), dir) != 0) return "";
    if (2 + 2 * std::size_t{dir.count} > file.size()) return "directory accepted past the file";
    int checked = 0;
    for (int slot = 1; slot <= dir.count && checked < 16; ++slot) {
        if (slot_check(slot, dir, static_cast<long>(file.size())) != 0) continue;
        ++checked;
        if (std::string err = check_slot(file, dir, slot); !err.empty()) return err + " (slot " + std::to_string(slot) + ")";
    }
    return "";
}

}  // namespace pf_fuzz
