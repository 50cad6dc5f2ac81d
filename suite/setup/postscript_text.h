// The PostScript argument text of QP3.SYS: the PostScript add-on's command line, built from the
// PostScript printing options and parsed back into them.
#pragma once

#include <string>

namespace setup {

// Value lists, in the order of the option indices.
constexpr int port_count = 6;
extern const char* const port_names[port_count];          // "LPT1" .. "COM3"
constexpr int baud_count = 6;
extern const char* const baud_texts[baud_count];          // "1200 " .. "38400"
constexpr int parity_count = 5;
extern const char* const parity_texts[parity_count];      // "NONE " .. "SPACE"
constexpr int data_bits_count = 2;
extern const char* const data_bits_texts[data_bits_count];  // "7", "8"
constexpr int handshake_count = 3;
extern const char* const handshake_texts[handshake_count];  // "DTR     ", "XON/XOFF", "BOTH    "

// The longest PostScript argument text this system writes.
constexpr int postscript_text_max = 45;

struct PostScriptOptions {
    int orientation = 0;                 // 0 portrait, 1 landscape
    int page_length = 0;                 // 0 for 11-inch, 1 for 14-inch pages
    std::string point_size = "12.0";     // as typed, at most 4 characters
    int port = 0;                        // index into port_names; 3..5 are serial ports
    int baud = 3;                        // index into baud_texts (9600)
    int parity = 0;                      // index into parity_texts (NONE)
    int data_bits = 1;                   // index into data_bits_texts (8)
    int handshake = 1;                   // index into handshake_texts (XON/XOFF)
    std::string lines_per_page = "66";   // at most 3 digits
    std::string top_margin = "0.0";      // at most 4 characters each
    std::string left_margin = "0.0";
    std::string bottom_margin = "0.0";

    bool operator==(const PostScriptOptions&) const = default;
};

inline bool port_is_serial(int port) { return port >= 3 && port < port_count; }

// Blanks trimmed at both ends.
std::string trim_blanks(const std::string& text);

// The argument text of the options: orientation, page length, point size, port, the four serial
// fields for a COM port, lines per page and the three margins, one blank between fields.
std::string postscript_text_build(const PostScriptOptions& options);

// Parses an argument text into options, field by field. A missing field ends the parsing and every
// later option keeps its value. Returns 0 when every field present was valid, 1 when some were not.
//
// A field whose value is outside its list (port, baud rate, parity, data bits, handshake) or longer
// than its input mask allows (point size, lines, margins) is not one this system wrote: that option
// takes its default and the valid fields are kept, so a damaged text loses as little as possible.
int postscript_text_parse(const std::string& text, PostScriptOptions& options);

}  // namespace setup
