// The readable source of a printer driver and the driver file (drivers\*.drv) made from it.
//
// A source is a text file of "key: value" lines; "#" starts a comment line, blank lines are
// skipped. Keys (every one optional except name; numbers missing are 0):
//
//   name: <printer name, at most 29 characters>
//   features: <feature names, or a number>   portrait_final sideways_final portrait_draft
//             sideways_draft cpi_10 cpi_12 cpi_15 cpi_17 lpi_6 lpi_8 copies cancel
//   type: <printer type 0-99>
//   special control | special reposition | special letter quality: <bit set>
//   method portrait draft | method portrait final | method landscape draft |
//   method landscape final: <print method 0-99>
//   graphics draft | graphics final: <horizontal> <vertical>   (dots per inch)
//   page size: <width> <height>
//   portrait text offset | portrait graph offset | landscape text offset |
//   landscape graph offset: <vertical> <horizontal>
//   condensed cpi: <whole part> <digits after the point>
//   serial settings: <serial settings byte>
//   timeout: <error time-out delay>
//   attribute <1-8>: <name, at most 11 characters>
//   code <escape code name>: <code text>   the name is the escape code's label in lower case with
//             every run of other characters turned into "_" ("Boldface  On" is boldface_on,
//             "<CR> <LF>" is cr_lf); the code text is decimal bytes and "quoted" characters
//   redefine regular | redefine bold | redefine both: <screen character> <printed character> ...
//   range: <regular replacement> <bold replacement> <range bit 4, 8, 16 or 32> ...
#pragma once

#include <string>

namespace drvsrc {

// The escape code number of a code name, or -1.
int escape_code_number(const std::string& name);

// Makes the driver file text (260 lines ended by CR LF) from a source. On success true; otherwise
// false and a message naming the line ("name:line: what").
bool compile_driver_source(const std::string& source, const std::string& name, std::string& driver,
                           std::string& error);

}  // namespace drvsrc
