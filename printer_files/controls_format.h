// The byte format of quillpad.cfg: the slot directory, the PrinterControls head, the tagged entries
// of a ControlsSection, and the whole-file transforms the rewrites are built from. No file access.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace printer_files {

inline constexpr int head_words = 27;
inline constexpr std::size_t head_size = 54;
inline constexpr int escape_code_count = 61;            // numbers 0-60
inline constexpr std::size_t max_code_length = 151;
inline constexpr std::size_t label_size = 17;      // 16 characters and NUL
inline constexpr int redefinition_entries = 255;   // indexed by screen character; 1-254 are used
inline constexpr int range_count = 4;
inline constexpr int max_slot = 255;               // a record's slot is one byte
inline constexpr std::size_t max_file_size = 65535; // what 16-bit section offsets can address

inline constexpr uint8_t tag_redefinition = 0xFF;
inline constexpr uint8_t tag_end = 0xFE;
inline constexpr uint8_t tag_filler = 0xFD;
inline constexpr uint8_t head_mark_value = 26;

// Redefinition kinds.
inline constexpr uint8_t kind_regular = 1;
inline constexpr uint8_t kind_bold = 2;
inline constexpr uint8_t kind_both = 3;
inline constexpr std::array<uint8_t, range_count> range_bits{4, 8, 16, 32};

// Words of PrinterControls. Offset pairs are stored vertical first, then horizontal.
enum HeadWord : int {
    head_mark = 0,
    head_printer_type = 1,
    head_gfx_draft_horiz = 2,
    head_gfx_draft_vert = 3,
    head_gfx_final_horiz = 4,
    head_gfx_final_vert = 5,
    head_page_width = 6,
    head_page_height = 7,
    head_special_control = 8,
    head_special_reposition = 9,
    head_special_letter_quality = 10,
    head_method_portrait_draft = 11,
    head_method_portrait_final = 12,
    head_portrait_text_vert = 13,
    head_portrait_text_horiz = 14,
    head_portrait_graph_vert = 15,
    head_portrait_graph_horiz = 16,
    head_method_landscape_draft = 17,
    head_method_landscape_final = 18,
    head_landscape_text_vert = 19,
    head_landscape_text_horiz = 20,
    head_landscape_graph_vert = 21,
    head_landscape_graph_horiz = 22,
    head_condensed_cpi_whole = 23,
    head_condensed_cpi_fraction = 24,
    head_serial_settings = 25,
    head_error_timeout = 26,
};

struct PrinterControls {
    std::array<uint16_t, head_words> words{};
};

PrinterControls head_decode(const uint8_t* bytes);  // head_size bytes
void head_encode(const PrinterControls& head, uint8_t* out);

// The serial settings byte is the low byte of word 25; a change made by the utility clears the high
// byte.
uint8_t serial_settings_byte(const PrinterControls& head);
void set_serial_settings_byte(PrinterControls& head, uint8_t value);

struct EscapeCode {
    std::array<char, label_size> label{};
    std::array<uint8_t, max_code_length> code{};
    uint8_t length = 0;
};
using EscapeCodeTable = std::array<EscapeCode, escape_code_count>;
using RedefinitionTable = std::array<uint16_t, redefinition_entries>;

struct RangeRedefinition {
    uint16_t in_use = 0;    // 255 when the range is redefined, else 0
    uint16_t regular = 0;
    uint16_t bold = 0;
    uint16_t range_bit = 0; // 4, 8, 16 or 32
};

struct ControlsSection {
    PrinterControls head;
    EscapeCodeTable codes;
    RedefinitionTable regular{};
    RedefinitionTable bold{};
    std::array<RangeRedefinition, range_count> ranges{};
};

// The 16-character label of escape code n (0-60), ending with "|"; nullptr outside.
const char* escape_code_label(int n);
// Fills the 61 labels of a table.
void escape_table_set_labels(EscapeCodeTable& codes);
// Clears every code (lengths and bytes), both redefinition tables and the four ranges; the labels
// and the head stay.
void controls_clear_entries(ControlsSection& section);

// How reading a section's entries ended.
enum class LoadStop {
    end_mark,      // 0xFE
    end_of_data,   // the section's bytes ran out
    bad_tag,       // a tag 61-252
    bad_length,    // an escape code longer than 151 bytes (that code is left empty)
};
struct LoadResult {
    LoadStop stop = LoadStop::end_of_data;
    std::size_t used = 0;  // bytes taken from the entries, the end mark included
};

// Clears the entries and reads the tagged entries that follow the head (the n bytes at entries).
// Reading stops quietly at a malformed entry; what was read before it stays loaded.
LoadResult controls_load_section(const uint8_t* entries, std::size_t n, ControlsSection& section);

// A section as written by a save: head, codes 0-60, ranges 1-4, regular redefinitions (kind 3 when
// bold is the same), the bold ones that differ, and the end mark.
std::vector<uint8_t> controls_section_bytes(const ControlsSection& section);

// The slot directory at the start of the file.
struct SlotDirectory {
    uint16_t count = 0;              // N
    std::vector<uint16_t> words;     // words[k - 1] is slot k's offset, k = 1..N
    uint16_t offset(int slot) const { return words[static_cast<std::size_t>(slot - 1)]; }
};

// Reads and checks the directory of a file of n bytes: the count word and its N slot words must lie
// inside the file, and no slot word may point past the end of the file. A word pointing inside the
// directory (0 for a never-used slot) holds no section. 0, or pf_cfg_damaged (nothing is filled in
// then).
int slot_directory_read(const uint8_t* file, std::size_t n, SlotDirectory& out);

// The extent of a slot's section: the next higher offset held by any slot word 1..N minus this
// slot's offset, or the file length minus it when no offset is higher.
// 0 for a slot outside 1..N or an offset beyond file_length.
long controls_section_length(int slot, const SlotDirectory& directory, long file_length);

// True when the slot is one of 1..N and its word points past the directory at a section.
bool slot_has_section(int slot, const SlotDirectory& directory);
// Checks that a slot can be used: it has a section, with room for the head in its extent.
// 0, pf_slot_missing or pf_cfg_damaged.
int slot_check(int slot, const SlotDirectory& directory, long file_length);
// Checks a whole file before it is added to: its directory reads, and each of the given slots (the
// ones the printers name) that holds a section has room for its head. 0 or pf_cfg_damaged.
int controls_bytes_check(const std::vector<uint8_t>& file, const std::vector<int>& slots);

// Whole-file transforms. Each reads the directory from the bytes, changes nothing and returns a
// negative result when the file is damaged or the change would not fit, else 0.
//
// Moves the slot's section to the end of the file as the given new section bytes; slot words above
// the old offset drop by the old length; the count stays.
int controls_bytes_save(std::vector<uint8_t>& file, int slot, const std::vector<uint8_t>& section);
// Adds slot N + 1 holding a byte copy of the model's section: the directory grows by one word, so
// every offset in use moves up by 2; the new word points at the old file length + 2. new_slot is
// set to N + 1.
int controls_bytes_append_copy(std::vector<uint8_t>& file, int model_slot, int& new_slot);
// Cuts the sections of the given slots, in the order given: every slot word above a cut section's
// offset drops by its length; the cut slots' words and the count stay. A slot repeated is cut once.
int controls_bytes_remove(std::vector<uint8_t>& file, const std::vector<int>& slots);

}  // namespace printer_files
