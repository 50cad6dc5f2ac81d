/*
 * Turns the bytes of a printer controls file into tables and back, all in memory. A file is a
 * count word, one offset word per slot, then the sections; a section has no stored length, so its
 * extent is worked out from the other slots' offsets. The whole-file transforms therefore read the
 * directory and check the slot before any offset is used, then assemble the result in a separate
 * vector and swap it in last, so an error return leaves the caller's bytes as they were. Loading a
 * section and writing one out share the same tag layout and must be changed together.
 */
#include "printer_files/controls_format.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "printer_files/results.h"

namespace printer_files {

namespace {

// The position in this list is the code's number and its tag in the file, so entries can't be
// reordered. Each string must hold 16 characters, because escape_table_set_labels copies that many
// without looking for the end.
const char* const escape_labels[escape_code_count] = {
    "Initialize     |", "Reset          |", "Underline On   |", "Underline Off  |",
    "Boldface  On   |", "Boldface  Off  |", "Letter Qlty On |", "Letter Qlty Off|",
    "<CR> <LF>      |", "FONT 0         |", "FONT 1         |", "FONT 2         |",
    "FONT 3         |", "Superscript On |", "Superscript Off|", "Subscript On   |",
    "Subscript Off  |", "Italics On     |", "Italics Off    |", "User 1  On     |",
    "User 1  Off    |", "User 2  On     |", "User 2  Off    |", "User 3  On     |",
    "User 3  Off    |", "10 CPI On      |", "12 CPI On      |", "17 CPI On      |",
    "Half Linefeed  |", "Page Length    |", "Linedraw  On   |", "Move           |",
    "6 Lines/In On  |", "8 Lines/In On  |", "FONT 4         |", "FONT 5         |",
    "FONT 6         |", "FONT 7         |", "Landscape DRAFT|", "FF Override    |",
    "Gfx Headr DRAFT|", "Gfx Prefx DRAFT|", "Gfx <LF>  DRAFT|", "Landscape FINAL|",
    "Future/Comment |", "Gfx Headr FINAL|", "Gfx Prefx FINAL|", "Gfx <LF>  FINAL|",
    "Draw           |", "Linedraw  Off  |", "Back To Default|", "Attribute Prefx|",
    "Num. Of Copies |", "Bld Linedraw On|", "Print Next Char|", "Linefeed Adjust|",
    "15 CPI On      |", "10 CPI Mask    |", "12 CPI Mask    |", "15 CPI Mask    |",
    "17 CPI Mask    |",
};

uint8_t low(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }

// The last byte of an entry decides what the other two mean. Kinds 1 to 3 store a printed
// character under a screen character; for other kinds the same two bytes are the regular and bold
// values of a range.
void apply_redefinition(ControlsSection& s, uint8_t screen, uint8_t printed, uint8_t kind) {
    // Entry 255 lies outside the 255-entry tables; such an entry cannot be stored.
    bool in_table = screen < redefinition_entries;
    if (kind == kind_regular || kind == kind_both) {
        if (in_table) s.regular[screen] = printed;
        if (kind == kind_both && in_table) s.bold[screen] = printed;
        return;
    }
    if (kind == kind_bold) {
        if (in_table) s.bold[screen] = printed;
        return;
    }
    // Kind is a bit set here, so one entry may fill several ranges: 12 has bits 4 and 8 and sets
    // the first two. A kind with none of the range bits, such as 0, changes nothing.
    for (int r = 0; r < range_count; ++r)
        if (kind & range_bits[r]) s.ranges[r] = {255, screen, printed, range_bits[r]};
}

// Slot 1..N, with its word present.
bool in_directory(int slot, const SlotDirectory& d) {
    // Both the count and the vector are tested because offset() indexes words without a check of
    // its own.
    return slot >= 1 && slot <= d.count && static_cast<std::size_t>(slot) <= d.words.size();
}

// Writes the directory (count and words 1..N) at the start of out.
void put_directory(std::vector<uint8_t>& out, uint16_t count, const std::vector<uint16_t>& words) {
    platform::append_le16(out, count);
    for (uint16_t w : words) platform::append_le16(out, w);
}

}  // namespace

PrinterControls head_decode(const uint8_t* bytes) {
    PrinterControls h;
    for (int i = 0; i < head_words; ++i) h.words[i] = platform::read_le16(bytes + 2 * i);
    return h;
}

void head_encode(const PrinterControls& head, uint8_t* out) {
    for (int i = 0; i < head_words; ++i) platform::write_le16(out + 2 * i, head.words[i]);
}

uint8_t serial_settings_byte(const PrinterControls& head) { return low(head.words[head_serial_settings]); }

void set_serial_settings_byte(PrinterControls& head, uint8_t value) {
    head.words[head_serial_settings] = value;
}

const char* escape_code_label(int n) { return (n < 0 || n >= escape_code_count) ? nullptr : escape_labels[n]; }

void escape_table_set_labels(EscapeCodeTable& codes) {
    for (int n = 0; n < escape_code_count; ++n) {
        // The zero fill supplies the closing NUL, since the copy below takes just the 16 visible
        // characters.
        codes[n].label.fill(0);
        std::memcpy(codes[n].label.data(), escape_labels[n], label_size - 1);
    }
}

void controls_clear_entries(ControlsSection& section) {
    for (auto& c : section.codes) {
        c.code.fill(0);
        c.length = 0;
    }
    section.regular.fill(0);
    section.bold.fill(0);
    section.ranges.fill(RangeRedefinition{});
}

// Each pass handles one entry and moves pos past it only after checking that its bytes are
// present. So pos never exceeds n, and the unsigned n - pos can't wrap. When a number or character
// occurs twice, the later entry wins.
LoadResult controls_load_section(const uint8_t* entries, std::size_t n, ControlsSection& section) {
    controls_clear_entries(section);
    std::size_t pos = 0;
    for (;;) {
        if (n - pos < 2) {
            // The end mark may be the very last byte.
            if (n - pos == 1 && entries[pos] == tag_end) return {LoadStop::end_mark, pos + 1};
            return {LoadStop::end_of_data, pos};
        }
        uint8_t tag = entries[pos];
        uint8_t x = entries[pos + 1];
        if (tag == tag_redefinition) {
            if (n - pos < 4) return {LoadStop::end_of_data, pos};
            apply_redefinition(section, x, entries[pos + 2], entries[pos + 3]);
            pos += 4;
            continue;
        }
        if (tag == tag_end) return {LoadStop::end_mark, pos + 1};
        if (tag == tag_filler) {
            pos += 2;
            continue;
        }
        if (tag >= escape_code_count) return {LoadStop::bad_tag, pos};
        EscapeCode& code = section.codes[tag];
        // The code is emptied before its length is checked, so a bad or cut-off entry also wipes a
        // value loaded earlier for the same number.
        code.code.fill(0);
        code.length = 0;
        if (x > max_code_length) return {LoadStop::bad_length, pos};
        // At least two bytes remain at this point, so the subtraction can't wrap. An entry 9, 3
        // needs three more bytes and moves pos by 5.
        if (n - pos - 2 < x) return {LoadStop::end_of_data, pos};
        std::memcpy(code.code.data(), entries + pos + 2, x);
        code.length = x;
        pos += 2 + std::size_t{x};
    }
}

std::vector<uint8_t> controls_section_bytes(const ControlsSection& s) {
    std::vector<uint8_t> out(head_size);
    head_encode(s.head, out.data());
    for (int n = 0; n < escape_code_count; ++n) {
        const EscapeCode& c = s.codes[n];
        // Empty codes need no entry, because loading clears the table first.
        if (c.length == 0) continue;
        // The length is a byte and could hold up to 255, while the code array ends at 151.
        std::size_t len = std::min<std::size_t>(c.length, max_code_length);
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(len));
        out.insert(out.end(), c.code.begin(), c.code.begin() + static_cast<long>(len));
    }
    for (const RangeRedefinition& r : s.ranges) {
        if (r.in_use == 0) continue;
        // The in_use value 255 doubles as the redefinition tag, so these four bytes read back
        // through the same branch as a single character's entry.
        out.insert(out.end(), {low(r.in_use), low(r.regular), low(r.bold), low(r.range_bit)});
    }
    for (int c = 1; c <= 254; ++c) {
        if (s.regular[c] == 0) continue;
        // Equal values share one entry: 66 in both tables for character 65 gives 255, 65, 66, 3.
        // The loop below then skips that character.
        uint8_t kind = s.bold[c] == s.regular[c] ? kind_both : kind_regular;
        out.insert(out.end(), {tag_redefinition, static_cast<uint8_t>(c), low(s.regular[c]), kind});
    }
    for (int c = 1; c <= 254; ++c) {
        if (s.bold[c] == 0 || s.bold[c] == s.regular[c]) continue;
        out.insert(out.end(), {tag_redefinition, static_cast<uint8_t>(c), low(s.bold[c]), kind_bold});
    }
    out.push_back(tag_end);
    return out;
}

int slot_directory_read(const uint8_t* file, std::size_t n, SlotDirectory& out) {
    if (n < 2) return pf_cfg_damaged;
    uint16_t count = platform::read_le16(file);
    std::size_t end = 2 + 2 * std::size_t{count};
    if (end > n) return pf_cfg_damaged;
    std::vector<uint16_t> words(count);
    for (std::size_t k = 0; k < count; ++k) {
        // A word below the end of the directory holds no section: older copies turned a never-used
        // 0 into 2 and grew it with the directory. It lies below every section, so it bounds no
        // extent; only an offset beyond the file is damage.
        uint16_t w = platform::read_le16(file + 2 + 2 * k);
        // An offset equal to the file length passes here, but its section is empty, so slot_check
        // rejects it later.
        if (w > n) return pf_cfg_damaged;
        words[k] = w;
    }
    out.count = count;
    out.words = std::move(words);
    return 0;
}

// With words 8, 108, 108 and a file of 208 bytes, each slot gets 100 bytes: the comparison is
// strict, so slots sharing an offset share the extent. A word inside the directory is measured
// too, so callers test slot_has_section or slot_check first.
long controls_section_length(int slot, const SlotDirectory& directory, long file_length) {
    if (!in_directory(slot, directory)) return 0;
    long m = directory.offset(slot);
    if (m > file_length) return 0;
    long next = file_length;
    for (uint16_t w : directory.words)
        if (w > m && w < next) next = w;
    return next - m;
}

bool slot_has_section(int slot, const SlotDirectory& directory) {
    if (!in_directory(slot, directory)) return false;
    return directory.offset(slot) >= 2 + 2 * std::size_t{directory.count};
}

int slot_check(int slot, const SlotDirectory& directory, long file_length) {
    if (!slot_has_section(slot, directory)) return pf_slot_missing;
    if (controls_section_length(slot, directory, file_length) < static_cast<long>(head_size))
        return pf_cfg_damaged;
    return 0;
}

// A slot outside the directory or without a section is passed over and is not an error here.
int controls_bytes_check(const std::vector<uint8_t>& file, const std::vector<int>& slots) {
    SlotDirectory dir;
    if (int rc = slot_directory_read(file.data(), file.size(), dir); rc != 0) return rc;
    for (int slot : slots)
        if (slot_has_section(slot, dir) && slot_check(slot, dir, static_cast<long>(file.size())) != 0)
            return pf_cfg_damaged;
    return 0;
}

int controls_bytes_save(std::vector<uint8_t>& file, int slot, const std::vector<uint8_t>& section) {
    SlotDirectory dir;
    if (int rc = slot_directory_read(file.data(), file.size(), dir); rc != 0) return rc;
    long len = static_cast<long>(file.size());
    if (int rc = slot_check(slot, dir, len); rc != 0) return rc;
    long m = dir.offset(slot);
    long l = controls_section_length(slot, dir, len);
    // This limit also guarantees that the section's new offset, len - l, fits in a 16-bit word.
    if (len - l + static_cast<long>(section.size()) > static_cast<long>(max_file_size))
        return pf_cfg_would_overflow;

    std::vector<uint16_t> words = dir.words;
    for (uint16_t& w : words)
        if (w > m) w = static_cast<uint16_t>(w - l);
    // Set after the loop, so the new offset isn't lowered along with the others. With sections at
    // 6 and 106 in a 206-byte file, saving slot 1 turns the words into 106 and 6.
    words[static_cast<std::size_t>(slot - 1)] = static_cast<uint16_t>(len - l);

    std::size_t dir_end = 2 + 2 * std::size_t{dir.count};
    std::vector<uint8_t> out;
    out.reserve(file.size() - static_cast<std::size_t>(l) + section.size());
    put_directory(out, dir.count, words);
    out.insert(out.end(), file.begin() + static_cast<long>(dir_end), file.begin() + m);
    out.insert(out.end(), file.begin() + m + l, file.end());
    out.insert(out.end(), section.begin(), section.end());
    file.swap(out);
    return 0;
}

int controls_bytes_append_copy(std::vector<uint8_t>& file, int model_slot, int& new_slot) {
    SlotDirectory dir;
    if (int rc = slot_directory_read(file.data(), file.size(), dir); rc != 0) return rc;
    long len = static_cast<long>(file.size());
    if (int rc = slot_check(model_slot, dir, len); rc != 0) return rc;
    if (dir.count >= max_slot) return pf_no_free_slot;
    long h = dir.offset(model_slot);
    long l = controls_section_length(model_slot, dir, len);
    // Passing this test means the raised offsets and the new word, len + 2, all fit in 16 bits.
    if (len + 2 + l > static_cast<long>(max_file_size)) return pf_cfg_would_overflow;

    // Words of slots never used stay 0: they mark a free slot, not an offset.
    std::vector<uint16_t> words = dir.words;
    for (uint16_t& w : words)
        if (w != 0) w = static_cast<uint16_t>(w + 2);
    // The old file grows by one directory word before the copy is added. With one 100-byte section
    // at 4, the words become 6 and 106 and the file grows from 104 to 206 bytes.
    words.push_back(static_cast<uint16_t>(len + 2));

    std::size_t dir_end = 2 + 2 * std::size_t{dir.count};
    std::vector<uint8_t> out;
    out.reserve(file.size() + 2 + static_cast<std::size_t>(l));
    put_directory(out, static_cast<uint16_t>(dir.count + 1), words);
    out.insert(out.end(), file.begin() + static_cast<long>(dir_end), file.end());
    out.insert(out.end(), file.begin() + h, file.begin() + h + l);
    file.swap(out);
    new_slot = dir.count + 1;
    return 0;
}

int controls_bytes_remove(std::vector<uint8_t>& file, const std::vector<int>& slots) {
    SlotDirectory dir;
    if (int rc = slot_directory_read(file.data(), file.size(), dir); rc != 0) return rc;
    // All slots are checked before the first cut, so a bad one late in the list leaves the file
    // untouched.
    for (int s : slots)
        if (int rc = slot_check(s, dir, static_cast<long>(file.size())); rc != 0) return rc;

    // A section is cut once, even when several slots named it.
    std::vector<uint16_t> cut_offsets;
    std::vector<int> order;
    for (int s : slots) {
        uint16_t m = dir.offset(s);
        // Offsets are compared while still unchanged. After a cut, the same offset is where the
        // following section begins, so a second cut there would remove the wrong bytes.
        if (std::find(cut_offsets.begin(), cut_offsets.end(), m) != cut_offsets.end()) continue;
        cut_offsets.push_back(m);
        order.push_back(s);
    }

    std::vector<uint8_t> out = file;
    for (int s : order) {
        long len = static_cast<long>(out.size());
        // Offset and length are taken afresh from the words already lowered by earlier cuts. With
        // sections at 8, 108 and 208, cutting slot 1 moves slot 2 to 8, and the next cut starts
        // there.
        long m = dir.offset(s);
        long l = controls_section_length(s, dir, len);
        for (uint16_t& w : dir.words)
            if (w > m) w = static_cast<uint16_t>(w - l);
        out.erase(out.begin() + m, out.begin() + m + l);
    }
    // The directory can be overwritten in place: its size is unchanged, and the cuts all began
    // beyond it, as slot_check requires.
    for (std::size_t k = 0; k < dir.words.size(); ++k) platform::write_le16(out.data() + 2 + 2 * k, dir.words[k]);
    file.swap(out);
    return 0;
}

}  // namespace printer_files
