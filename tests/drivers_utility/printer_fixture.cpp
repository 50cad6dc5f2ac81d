/*
 * Builds the bytes of a printer table and a controls file for three made-up printers and writes
 * them to a host directory. The table has one fixed-size record for each printer; the controls
 * file has a directory of offsets followed by one section for each. The field values come from
 * small functions that tests can also call to work out what they expect. Printer and attribute
 * numbers count from 1 and are not range-checked.
 */
#include "tests/drivers_utility/printer_fixture.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "tests/harness/host_files.h"

namespace fixture {

const char* const names[printer_count] = {"Fixture Laser", "Fixture Dot Matrix",
                                          "Fixture Daisy Wheel 29 chars."};

namespace {

// The names cover both ends of the 11-character field: the third of printer 2 is empty and the
// first of printer 3 fills it.
const char* const attributes[printer_count][8] = {
    {"Bold", "Italic", "Underline", "Double", "Wide", "Condensed", "Script", "Shadow"},
    {"Normal", "Emphasized", "", "NLQ", "Expanded", "Tiny", "Super", "Sub"},
    {"ABCDEFGHIJK", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"},
};

// The vector must already reach to at + 2, as nothing here grows it.
void put_word(std::vector<uint8_t>& b, std::size_t at, uint16_t v) { platform::write_le16(b.data() + at, v); }

}  // namespace

std::string attribute(int p, int k) { return attributes[p - 1][k - 1]; }

// The words differ in the bits they set: alternate bits 0 to 10, the top four, and the low twelve.
uint16_t features(int p) {
    static const uint16_t words[printer_count] = {0x0555, 0xF000, 0x0FFF};
    return words[p - 1];
}

// The default 100 * p + w makes a value tell its printer and word, so word 3 of printer 2 is 203.
// The other cases keep words within the limits noted beside them: word 23 of printer 3 is 26,
// where the default would give 323. Words 2 and 13 of printer 1 have the top bit set to cover
// negative numbers.
uint16_t head_word(int p, int w) {
    switch (w) {
    case 0: return 26;
    case 1: return static_cast<uint16_t>(p);                     // printer type
    case 8: return p == 1 ? 0x8001 : 0;                          // CONTROL
    case 9: return 768;                                          // REPOSITION: bits 8 and 9
    case 10: return 0;                                           // LTR. QUAL.
    case 2: return p == 1 ? 0x869F : static_cast<uint16_t>(100 * p + w);   // -31073
    case 13: return p == 1 ? 0xFFFB : static_cast<uint16_t>(100 * p + w);  // -5
    case 11: case 12: case 17: case 18: case 23:                          // 0 - 99
        return static_cast<uint16_t>(w + p);
    case 24: return static_cast<uint16_t>(1000 * p + w);                   // 0 - 9999
    case 25: return p == 1 ? 0x00E3 : p == 2 ? 0x01A2 : 0x0010;  // serial settings
    case 26: return static_cast<uint16_t>(100 + p);                        // 0 - 255
    default: return static_cast<uint16_t>(100 * p + w);
    }
}

PrinterFiles printer_files() {
    PrinterFiles f;
    // Zero filling supplies the NUL in byte 29, which the code below never writes.
    f.table.assign(record_size * printer_count, 0);
    for (int p = 1; p <= printer_count; ++p) {
        std::size_t r = record_offset(p);
        // Installer style: the name, then blanks up to byte 28, NUL in byte 29.
        std::fill(f.table.begin() + static_cast<long>(r), f.table.begin() + static_cast<long>(r + 29), ' ');
        std::memcpy(f.table.data() + r, names[p - 1], std::strlen(names[p - 1]));
        f.table[r + 30] = static_cast<uint8_t>(p);  // controls slot
        put_word(f.table, r + 31, features(p));
        // Eight fields of 12 bytes from byte 33 end at 33 + 96 = 129, the record size.
        for (int k = 1; k <= 8; ++k) {
            // "Bold" becomes B, o, l, d, NUL, six blanks, "."
            std::size_t a = r + 33 + 12 * static_cast<std::size_t>(k - 1);
            std::string name = attribute(p, k);
            std::fill(f.table.begin() + static_cast<long>(a), f.table.begin() + static_cast<long>(a + 11), ' ');
            std::memcpy(f.table.data() + a, name.data(), name.size());
            if (name.size() < 11) f.table[a + name.size()] = 0;
            f.table[a + 11] = '.';
        }
    }

    f.controls.assign(directory_size + section_size * printer_count, 0);
    put_word(f.controls, 0, printer_count);
    for (int p = 1; p <= printer_count; ++p) {
        std::size_t h = head_offset(p);
        // The word for printer p is at byte 2 * p, after the count; printer 2 gets 124 + 59 = 183.
        // The unused slot words stay 0.
        put_word(f.controls, 2 * static_cast<std::size_t>(p), static_cast<uint16_t>(h));
        for (int w = 0; w < 27; ++w) put_word(f.controls, h + 2 * static_cast<std::size_t>(w), head_word(p, w));
        // These five bytes after the 54 of the head fill the 59-byte section. The letter is A, B
        // or C by printer.
        const uint8_t entries[] = {0, 2, 0x1B, static_cast<uint8_t>('@' + p), 0xFE};
        std::memcpy(f.controls.data() + h + 54, entries, sizeof entries);
    }
    return f;
}

void write(const std::filesystem::path& dir, const PrinterFiles& files) {
    // The search repeats because a case-sensitive host can hold several spellings of one name.
    for (const char* name : {"quillpad.tbl", "quillpad.cfg"})
        while (auto path = harness::find_any_case(dir, name)) std::filesystem::remove(*path);
    harness::write_file(dir / "quillpad.tbl", {files.table.begin(), files.table.end()});
    harness::write_file(dir / "quillpad.cfg", {files.controls.begin(), files.controls.end()});
}

std::vector<std::size_t> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i);
    return out;
}

}  // namespace fixture
