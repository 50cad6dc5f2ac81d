// The bytes of a FormSet file: its head, and the members that hold one file each, packed with runs
// of one byte value and line ends replaced by one-byte codes chosen per file. Pure functions over
// byte buffers; the file calls are in formsets.cpp.
//
// FormSet file: uint16 form count, "XaN_", uint32 catalogue length L, the catalogue's L bytes, then
// the members to the end of the file. Member: uint16 data length, the file name and a NUL, the
// packed data, uint16 table length, the table of (value, code) pairs: the runs' pairs in code order,
// then (0, line-end code) when the file has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace manager {

constexpr std::size_t formset_head_size = 10;
constexpr const char* formset_marker = "XaN_";
constexpr std::size_t member_data_max = 65535;    // the data length is a 16-bit word
constexpr std::size_t member_table_max = 256;     // 128 pairs
constexpr std::size_t formset_forms_max = 65535;  // the form count is a 16-bit word
constexpr int run_max = 255;                      // the longest run one code and count byte hold

// The codes of one file: run pairs (value, code) in code order and the line-end code (-1: none).
struct MemberCodes {
    std::vector<std::pair<uint8_t, uint8_t>> runs;
    int line_end = -1;
};

// Free codes are the values 128..254 the file does not hold, in increasing order; they go to the
// byte values by the bytes their runs of 3 or more save (most first, equal savings by value), and
// the next free one becomes the line-end code. A run pair of value 0 never stands last without a
// line-end pair after it (a reader would take it for the line-end pair): it is then left uncoded
// and its code becomes the line-end code.
MemberCodes member_codes(const uint8_t* data, std::size_t size);

// The packed data of a file under its codes (runs longer than 255 as several runs).
std::vector<uint8_t> member_pack(const uint8_t* data, std::size_t size, const MemberCodes& codes);

// The code table: the run pairs, then (0, line-end code).
std::vector<uint8_t> member_table(const MemberCodes& codes);

// Appends a whole member for the file name (the part after its last backslash); false, with out
// unchanged, when its packed data would not fit the 16-bit data length.
bool member_append(std::vector<uint8_t>& out, const std::string& name, const uint8_t* data, std::size_t size);

// Where the parts of one member lie in a buffer.
struct MemberView {
    std::string name;  // as stored
    std::size_t data_at = 0, data_size = 0;
    std::size_t table_at = 0, table_size = 0;
    std::size_t end = 0;  // where the next member starts
};

enum class MemberRead { ok, end, damaged };

// The member starting at offset at: end when at is the end of the buffer; damaged when a part runs
// past the buffer, the name has no NUL or the table is odd or longer than 128 pairs.
MemberRead member_read(const uint8_t* buffer, std::size_t size, std::size_t at, MemberView& member);

// Unpacks a member's data; false (out then holds what was decoded) when a run code is the last byte
// of the data.
bool member_decode(const uint8_t* buffer, const MemberView& member, std::vector<uint8_t>& out);
// True when a member's data decodes whole to exactly the size bytes at data (compared as it is
// decoded, nothing unpacked).
bool member_holds(const uint8_t* buffer, const MemberView& member, const uint8_t* data, std::size_t size);

struct FormSetHead {
    uint16_t forms = 0;
    uint32_t catalogue_size = 0;
};

// The head of a FormSet file: false when the buffer is shorter than the head, the marker is not
// "XaN_" or the catalogue copy runs past the end.
bool formset_read_head(const uint8_t* buffer, std::size_t size, FormSetHead& head);
// True when the first 6 bytes hold the marker (what the listing checks).
bool formset_has_marker(const uint8_t* buffer, std::size_t size);
void formset_put_head(std::vector<uint8_t>& out, uint16_t forms, uint32_t catalogue_size);

// A name that arrived in a FormSet member or a backup stream, as the file it creates: blanks
// removed. Empty when that is not a plain 8.3 file name of the forms directory (a drive, a
// separator, "..", a device, a control character, too long or empty).
std::string member_file_name(const std::string& stored);
// member_file_name for one of a form's files (NAME.FRM, NAME.TAB or NAME.LST), the only files a
// FormSet or a backup holds beside the catalogue: an archive from elsewhere can never replace the
// programs, settings or printer files that may share the forms directory.
std::string form_file_name(const std::string& stored);

}  // namespace manager
