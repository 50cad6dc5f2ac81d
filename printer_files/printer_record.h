// One printer's record of quillpad.tbl (129 bytes) and the table as a sequence of records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace printer_files {

inline constexpr std::size_t record_size = 129;
inline constexpr std::size_t name_size = 30;       // bytes 0-29; the name is at most 29 characters
inline constexpr std::size_t name_chars = 29;
inline constexpr std::size_t attribute_size = 12;  // the twelfth byte is not part of the text
inline constexpr std::size_t attribute_chars = 11;
inline constexpr int attribute_count = 8;

// Bits of the features word. Bits 12-15 carry no meaning and are kept as they are.
enum FeatureBit : int {
    feature_portrait_final = 0,
    feature_sideways_final = 1,
    feature_portrait_draft = 2,
    feature_sideways_draft = 3,
    feature_cpi_10 = 4,
    feature_cpi_12 = 5,
    feature_cpi_15 = 6,
    feature_cpi_17 = 7,
    feature_lpi_6 = 8,
    feature_lpi_8 = 9,
    feature_copies = 10,
    feature_cancel = 11,
};
inline constexpr int feature_bits = 12;

struct PrinterRecord {
    std::array<uint8_t, name_size> name{};
    uint8_t controls_slot = 0;  // 1-based slot of the printer's section in quillpad.cfg
    uint16_t features = 0;      // features word
    std::array<std::array<uint8_t, attribute_size>, attribute_count> attribute_names{};
};

PrinterRecord record_decode(const uint8_t* bytes);  // record_size bytes
void record_encode(const PrinterRecord& record, uint8_t* out);
std::vector<uint8_t> record_bytes(const PrinterRecord& record);

// The printer name: the bytes up to the first NUL, at most the first 29.
std::string record_name(const PrinterRecord& record);
// Sets name bytes 0-28 to blanks and writes the text (cut to 29 characters) over them from byte 0;
// byte 29 is kept.
void record_set_name(PrinterRecord& record, std::string_view text);

// Attribute k (1-8) as displayed: all 12 bytes, NUL shown as a blank.
std::string attribute_name_text(const PrinterRecord& record, int k);
// Sets the first 11 bytes of attribute k to blanks and writes the text (cut to 11) over them; the
// twelfth byte is kept.
void attribute_name_set(PrinterRecord& record, int k, std::string_view text);

// Feature bits 0-11; any other bit number reads as clear and toggles nothing.
bool feature_is_set(uint16_t features, int bit);
uint16_t feature_toggle(uint16_t features, int bit);

// The pick-list line of printer n: " %d.%30s" with the name right-aligned in 30 columns.
std::string table_list_line(int n, const PrinterRecord& record);

// The current printer (0-based) for a table of count printers: 0 when it lies outside the list.
int current_printer_fix(int current, int count);

// Whole-table transforms on the bytes of quillpad.tbl (lengths are multiples of record_size).
// Appends a record.
void table_bytes_append(std::vector<uint8_t>& table, const PrinterRecord& record);
// Removes the records of the listed 1-based printer numbers; numbers outside the table and repeats
// are ignored, the order of the list does not matter.
void table_bytes_remove(std::vector<uint8_t>& table, const std::vector<int>& numbers);

}  // namespace printer_files
