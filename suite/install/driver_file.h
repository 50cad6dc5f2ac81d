// Driver files (drivers\*.drv): the text lines a printer driver is shipped in, read into the printer
// record and the controls section the installer adds. Pure functions over the file's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"

namespace install {

// The installer reads lines 0..259; later lines are ignored.
constexpr int driver_line_count = 260;

// One escape line: the code's bytes and its EscapeCode number.
struct EscapeLine {
    uint8_t number = 0;
    std::vector<uint8_t> code;
    bool operator==(const EscapeLine&) const = default;
};

// Four bytes after the 0xFF tag of a redefinition entry: (s, p, kind) from lines 256-258, or
// (regular, bold, range bit) from line 259.
using RedefinitionEntry = std::array<uint8_t, 3>;

// What a driver file describes, ready to be written.
struct DriverDefinition {
    std::string name;                                    // line 0, at most 29 characters
    uint16_t features = 0;                               // line 5
    printer_files::PrinterControls head;                 // word 0 is the head mark 26
    std::array<std::string, printer_files::attribute_count> attribute_names;  // at most 11 each
    std::vector<EscapeLine> codes;                       // in the installer's line order
    std::vector<RedefinitionEntry> redefinitions;        // lines 256, 257, 258, then 259
};

// Results of driver_parse. A driver that is not valid is refused whole: nothing of it is installed.
enum DriverStatus : int {
    driver_ok = 0,
    driver_short = 1,      // fewer than 260 lines, or line 259 without a line end
    driver_bad_line = 2,   // a line that cannot be stored (see driver_parse)
};
struct DriverRead {
    int status = driver_ok;
    int line = -1;  // the line at fault (0-based); for driver_short the first line missing or
                    // without its line end
};

// Splits text-mode bytes into lines: a Ctrl-Z ends the data, a line ends at LF, and a CR just
// before the LF belongs to the line end. At most max_lines lines are taken, each only with its line
// end (a last line without one is left out); complete tells whether max_lines were taken.
std::vector<std::string> driver_split_lines(const uint8_t* data, std::size_t n, int max_lines, bool& complete);

// A number as the C runtime's atoi reads it: leading blanks, a sign, digits up to the first other
// character; no digits give 0. Kept in the low 16 bits.
uint16_t driver_number(std::string_view field);
// Numbers separated by the separator (commas, or blanks with empty fields skipped).
std::vector<uint16_t> driver_numbers(std::string_view line, char separator);

// Reads an escape line: the code text before the last "~" and the EscapeCode number after it. The
// code text's tokens are separated by blanks; a token starting with a double quote runs to the next
// double quote and stands for its characters (of several double quotes closing it, all but the
// last belong to the text); any other token is a decimal number for one byte.
// 1 with out filled; 0 when the line is no escape code (no "~", or an empty code text); -1 when
// it cannot be stored (a number above 60, or a code longer than 151 bytes).
int driver_escape_line(std::string_view line, EscapeLine& out);

// Reads a whole driver file. The name line (trailing blanks kept, at most 29 characters, not all
// blank, no NUL), the attribute names (at most 11 characters) and the escape lines must be
// storable, or the file is refused with driver_bad_line.
DriverRead driver_parse(const uint8_t* data, std::size_t n, DriverDefinition& out);

// The escape lines, in the order their entries are written.
extern const std::array<int, printer_files::escape_code_count> driver_escape_lines;

// The record the installer writes for a driver: the name over 29 blanks and a NUL, the slot, the
// features word, and each attribute name over eleven blanks and a full stop, each text followed by
// its NUL.
printer_files::PrinterRecord driver_record(const DriverDefinition& driver, uint8_t slot);

// The controls section: the 27-word head, the escape code entries, the redefinitions and the end
// mark 0xFE.
std::vector<uint8_t> driver_section_bytes(const DriverDefinition& driver);

}  // namespace install
