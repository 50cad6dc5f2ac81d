/*
 * Converts printer records between their fixed-size table bytes and PrinterRecord, edits their
 * names and feature bits, and adds or drops records in a table image held in memory. Decoding and
 * encoding use the same offsets, so a field moved in one must move in the other. Text setters pad
 * with blanks, while the readers also cope with NUL bytes.
 */
#include "printer_files/printer_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/bytes.h"

namespace printer_files {

namespace {
constexpr std::size_t slot_offset = 30;
// The feature word occupies bytes 31-32, an odd address, so it is read and written bytewise as
// little-endian.
constexpr std::size_t features_offset = 31;
constexpr std::size_t attributes_offset = 33;
}  // namespace

PrinterRecord record_decode(const uint8_t* bytes) {
    PrinterRecord r;
    std::memcpy(r.name.data(), bytes, name_size);
    r.controls_slot = bytes[slot_offset];
    r.features = platform::read_le16(bytes + features_offset);
    for (int k = 0; k < attribute_count; ++k)
        std::memcpy(r.attribute_names[k].data(), bytes + attributes_offset + k * attribute_size,
                    attribute_size);
    return r;
}

void record_encode(const PrinterRecord& r, uint8_t* out) {
    std::memcpy(out, r.name.data(), name_size);
    out[slot_offset] = r.controls_slot;
    platform::write_le16(out + features_offset, r.features);
    for (int k = 0; k < attribute_count; ++k)
        std::memcpy(out + attributes_offset + k * attribute_size, r.attribute_names[k].data(),
                    attribute_size);
}

std::vector<uint8_t> record_bytes(const PrinterRecord& record) {
    std::vector<uint8_t> out(record_size);
    record_encode(record, out.data());
    return out;
}

// Stops at the first NUL but keeps trailing blanks, so a name padded by record_set_name comes back
// with its padding.
std::string record_name(const PrinterRecord& record) {
    std::string out;
    for (std::size_t i = 0; i < name_chars && record.name[i] != 0; ++i)
        out.push_back(static_cast<char>(record.name[i]));
    return out;
}

// Longer text is cut at name_chars, and bytes of the field beyond that are left alone.
void record_set_name(PrinterRecord& record, std::string_view text) {
    std::fill(record.name.begin(), record.name.begin() + name_chars, uint8_t{' '});
    std::size_t n = std::min(text.size(), name_chars);
    for (std::size_t i = 0; i < n; ++i) record.name[i] = static_cast<uint8_t>(text[i]);
}

std::string attribute_name_text(const PrinterRecord& record, int k) {
    std::string out;
    if (k < 1 || k > attribute_count) return out;
    // A NUL becomes a blank instead of ending the text, so the result has the field's full width;
    // only a k out of range gives an empty string.
    for (uint8_t b : record.attribute_names[k - 1]) out.push_back(b == 0 ? ' ' : static_cast<char>(b));
    return out;
}

void attribute_name_set(PrinterRecord& record, int k, std::string_view text) {
    if (k < 1 || k > attribute_count) return;
    auto& field = record.attribute_names[k - 1];
    std::fill(field.begin(), field.begin() + attribute_chars, uint8_t{' '});
    std::size_t n = std::min(text.size(), attribute_chars);
    for (std::size_t i = 0; i < n; ++i) field[i] = static_cast<uint8_t>(text[i]);
}

bool feature_is_set(uint16_t features, int bit) {
    // The range is tested first, so a negative bit is never used as a shift count.
    return bit >= 0 && bit < feature_bits && (features & (1u << bit)) != 0;
}

uint16_t feature_toggle(uint16_t features, int bit) {
    if (bit < 0 || bit >= feature_bits) return features;
    return static_cast<uint16_t>(features ^ (1u << bit));
}

std::string table_list_line(int n, const PrinterRecord& record) {
    std::string name = record_name(record);
    char buf[64];
    std::snprintf(buf, sizeof buf, " %d.%30s", n, name.c_str());
    return buf;
}

// current counts from 0: with three printers 0-2 are kept and 3 becomes 0. An empty table also
// gives 0.
int current_printer_fix(int current, int count) {
    return (current < 0 || current >= count) ? 0 : current;
}

// The address is taken after the resize, which may move the buffer.
void table_bytes_append(std::vector<uint8_t>& table, const PrinterRecord& record) {
    std::size_t at = table.size();
    table.resize(at + record_size);
    record_encode(record, table.data() + at);
}

// Numbers refer to positions before the removal. From four records, {2, 4, 4, 9} leaves 1 and 3,
// which become 1 and 2; the repeat and the unknown 9 have no effect.
void table_bytes_remove(std::vector<uint8_t>& table, const std::vector<int>& numbers) {
    std::set<int> gone(numbers.begin(), numbers.end());
    std::size_t count = table.size() / record_size;
    std::vector<uint8_t> out;
    out.reserve(table.size());
    for (std::size_t n = 1; n <= count; ++n) {
        if (gone.count(static_cast<int>(n))) continue;
        auto from = table.begin() + static_cast<long>((n - 1) * record_size);
        out.insert(out.end(), from, from + static_cast<long>(record_size));
    }
    // A piece shorter than a record at the end is carried along unchanged.
    out.insert(out.end(), table.begin() + static_cast<long>(count * record_size), table.end());
    table.swap(out);
}

}  // namespace printer_files
