/*
 * Builds table records, sections and whole controls files byte by byte, without the code under
 * test, so that expected files are independent of the writers they check. CfgBuilder joins
 * sections behind a directory and fills in their offsets, while the file helpers turn DOS names
 * into host paths and move whole files in and out. Section bytes depend only on an id, so equal
 * ids give equal bytes and a mixed-up section shows in a comparison.
 */
#include "tests/printer_files/fixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/bytes.h"
#include "platform/dos_path.h"
#include "printer_files/table_file.h"
#include "tests/harness/host_files.h"

namespace pf_test {

using namespace printer_files;

// The record is the name in bytes 0 to 28, a zero, the slot at 30, the features at 31 and eight
// attribute fields of 12 bytes from 33, ending at byte 128. The name may have at most 29
// characters.
Bytes installer_record(const std::string& name, uint8_t slot, uint16_t features) {
    Bytes r(record_size, 0);
    std::fill(r.begin(), r.begin() + 29, uint8_t{' '});
    r[29] = 0;
    std::copy(name.begin(), name.end(), r.begin());
    // A shorter name gets its own zero with blanks left behind it: "Edited" has the zero at byte
    // 6. A name of 29 characters is ended by byte 29.
    if (name.size() < 29) r[name.size()] = 0;
    r[30] = slot;
    platform::write_le16(r.data() + 31, features);
    for (int k = 0; k < 8; ++k) {
        std::size_t at = 33 + 12 * static_cast<std::size_t>(k);
        std::fill(r.begin() + static_cast<long>(at), r.begin() + static_cast<long>(at + 11), uint8_t{' '});
        r[at + 11] = '.';
        std::string a = "Attr" + std::to_string(k + 1);
        std::copy(a.begin(), a.end(), r.begin() + static_cast<long>(at));
        r[at + a.size()] = 0;
    }
    return r;
}

static Bytes head_bytes(int id) {
    Bytes b;
    for (int w = 0; w < head_words; ++w) {
        // Neighbouring words differ, so a value written one word off is noticed. For id 2, word 6
        // is 6 * 3 + 2 = 20.
        uint16_t v = static_cast<uint16_t>(w * 3 + id);
        if (w == 0) v = head_mark_value;
        if (w == 1) v = static_cast<uint16_t>(id);
        if (w == 26) v = static_cast<uint16_t>(id + 100);
        platform::append_le16(b, v);
    }
    return b;
}

Bytes bare_section(int id) {
    Bytes b = head_bytes(id);
    b.push_back(tag_end);
    return b;
}

// Odd ids give 80 bytes and even ones 64, so a wrong section length shows up as well as wrong
// contents. The entries stand in the order a save writes them, which lets tests load a section,
// save it and compare bytes.
Bytes sample_section(int id) {
    Bytes b = head_bytes(id);
    uint8_t i = static_cast<uint8_t>(id);
    // Codes in number order, as a save writes them.
    b.insert(b.end(), {0, 2, 27, '@'});
    b.insert(b.end(), {4, 3, 27, 'E', i});
    if (id % 2 == 1) {
        b.insert(b.end(), {0xFF, 8, 4, 16});             // range 3
        b.insert(b.end(), {0xFF, 130, 'e', 3});          // both
        // The character runs from 141 to 189, staying between the entries for 130 and 200 to keep
        // the order.
        b.insert(b.end(), {0xFF, static_cast<uint8_t>(140 + i % 50), 'i', 1});
        b.insert(b.end(), {0xFF, 200, 'X', 2});          // bold only
    }
    b.push_back(tag_end);
    return b;
}

// Untouched slots keep the word 0. With 61 words the first section starts at 2 + 122 = 124.
CfgBuilder::CfgBuilder(uint16_t count, int words) {
    platform::append_le16(bytes_, count);
    bytes_.resize(2 + 2 * static_cast<std::size_t>(words), 0);
}

CfgBuilder& CfgBuilder::section(int slot, const Bytes& bytes) {
    // The offset is taken before the bytes are appended. Sections therefore lie in the order of
    // the calls, whatever their slots, and must start below 65,536 to fit the word.
    word(slot, static_cast<uint16_t>(bytes_.size()));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

CfgBuilder& CfgBuilder::stray(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Slots count from 1, since position 0 holds the count. Nothing checks the slot against the
// directory's size, so a larger one would overwrite section bytes.
CfgBuilder& CfgBuilder::word(int slot, uint16_t value) {
    platform::write_le16(bytes_.data() + 2 * static_cast<std::size_t>(slot), value);
    return *this;
}

uint16_t word_at(const Bytes& b, std::size_t offset) {
    b.at(offset + 1);  // throws past the end
    return platform::read_le16(b.data() + offset);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The range must lie within b; nothing is checked here.
Bytes slice(const Bytes& b, std::size_t from, std::size_t n) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

std::string host_path(const std::string& dos_name) {
    // The create mode is used because put_file also needs a path for a file that does not exist
    // yet.
    auto resolved = platform::resolve_path(dos_name, platform::Resolve::create);
    return resolved ? *resolved : std::string();
}

void put_file(const std::string& dos_name, const Bytes& bytes) {
    harness::write_file(host_path(dos_name), std::string(bytes.begin(), bytes.end()));
}

Bytes get_file(const std::string& dos_name) {
    const std::string bytes = harness::read_file(host_path(dos_name));
    return Bytes(bytes.begin(), bytes.end());
}

bool has_file(const std::string& dos_name) {
    auto resolved = platform::resolve_path(dos_name, platform::Resolve::existing);
    return resolved && std::filesystem::is_regular_file(*resolved);
}

std::vector<std::string> dir_listing() {
    std::vector<std::string> names;
    auto dir = platform::drive_host_dir('C');
    if (!dir) return names;
    for (const auto& e : std::filesystem::directory_iterator(*dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void put_pair(const Bytes& tbl, const Bytes& cfg) {
    put_file("quillpad.tbl", tbl);
    put_file("quillpad.cfg", cfg);
}

// Lists the table only for its side effect: opening it completes or undoes an interrupted write.
// The list itself is dropped.
void next_open() {
    TableList list;
    int current = 0;
    table_list(list, current);
}

std::string hex(const Bytes& b) {
    std::string out;
    char buf[8];
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X%s", b[i], (i % 32 == 31) ? "\n" : " ");
        out += buf;
    }
    return out;
}

}  // namespace pf_test
