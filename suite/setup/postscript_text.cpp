/*
 * Turns a set of PostScript options into one line of blank-separated fields and reads such a line
 * back. Both directions share the value tables below, where a position is the option's index, and
 * both go through the fields in the same fixed order, so a change to one side needs the same
 * change on the other. The parser splits the whole text first and then takes the fields one at a
 * time, with the port deciding whether four serial fields stand between it and the lines per page.
 */
#include "suite/setup/postscript_text.h"

#include <vector>

namespace setup {

const char* const port_names[port_count] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"};
// Padded to five characters each; the builder trims the padding and the parser restores it before
// comparing.
const char* const baud_texts[baud_count] = {"1200 ", "2400 ", "4800 ", "9600 ", "19200", "38400"};
// Only the first letter is written and compared, so the first letters must stay distinct, as they
// must for the handshakes.
const char* const parity_texts[parity_count] = {"NONE ", "ODD  ", "EVEN ", "MARK ", "SPACE"};
const char* const data_bits_texts[data_bits_count] = {"7", "8"};
const char* const handshake_texts[handshake_count] = {"DTR     ", "XON/XOFF", "BOTH    "};

namespace {

// Runs of blanks count as one separator and no empty field is ever returned, which is what lets
// the parser look at field[0] unchecked.
std::vector<std::string> split_fields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        // Trailing blanks bring the scan here with nothing collected.
        if (i > start) fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

// A value typed into a numeric input field of the given width: digits, and a point when allowed.
bool fits_mask(const std::string& field, std::size_t width, bool point) {
    if (field.empty() || field.size() > width) return false;
    for (char c : field) {
        if (!((c >= '0' && c <= '9') || (point && c == '.'))) return false;
    }
    return true;
}

int index_of_exact(const std::string& field, const char* const* list, int count) {
    for (int i = 0; i < count; ++i) {
        if (field == list[i]) return i;
    }
    return -1;
}

// The field must not be empty. The rest of it is ignored, so "N" and "NONE" both give index 0.
int index_of_first_letter(const std::string& field, const char* const* list, int count) {
    for (int i = 0; i < count; ++i) {
        if (field[0] == list[i][0]) return i;
    }
    return -1;
}

}  // namespace

std::string trim_blanks(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    // An empty or all-blank text has no first character to cut from.
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The default options give "P 11 12.0 LPT1 66 0.0 0.0 0.0"; with port 3 the text has "COM1 9600 N
// 8 X" in place of "LPT1". The typed values must hold something other than blanks, or the parser
// would count one field fewer.
std::string postscript_text_build(const PostScriptOptions& o) {
    std::string text = o.orientation == 0 ? "P" : "L";
    text += o.page_length == 0 ? " 11" : " 14";
    text += " " + trim_blanks(o.point_size);
    text += std::string(" ") + port_names[o.port >= 0 && o.port < port_count ? o.port : 0];
    // A port out of range was written as LPT1 above and is not serial here either, so name and
    // field count agree.
    if (port_is_serial(o.port)) {
        text += " " + trim_blanks(baud_texts[o.baud >= 0 && o.baud < baud_count ? o.baud : 3]);
        text += std::string(" ") + parity_texts[o.parity >= 0 && o.parity < parity_count ? o.parity : 0][0];
        text += std::string(" ") + data_bits_texts[o.data_bits == 0 ? 0 : 1];
        text += std::string(" ") +
                handshake_texts[o.handshake >= 0 && o.handshake < handshake_count ? o.handshake : 1][0];
    }
    for (const std::string* value : {&o.lines_per_page, &o.top_margin, &o.left_margin, &o.bottom_margin}) {
        text += " " + trim_blanks(*value);
    }
    return text;
}

int postscript_text_parse(const std::string& text, PostScriptOptions& o) {
    const PostScriptOptions defaults;
    const std::vector<std::string> fields = split_fields(text);
    int status = 0;
    std::size_t f = 0;
    // Hands out the next field, or returns false at the end and leaves the variable alone.
    auto next = [&](std::string& field) {
        if (f >= fields.size()) return false;
        field = fields[f++];
        return true;
    };
    std::string field;

    if (!next(field)) return status;
    o.orientation = field[0] == 'P' ? 0 : 1;

    if (!next(field)) return status;
    o.page_length = field == "11" ? 0 : 1;

    if (!next(field)) return status;
    if (fits_mask(field, 4, true)) {
        o.point_size = field;
    } else {
        o.point_size = defaults.point_size;
        status = 1;
    }

    if (!next(field)) return status;
    int port = index_of_exact(field, port_names, port_count);
    bool serial_fields = port_is_serial(port);
    // A full text has 8 fields for a parallel port and 12 for a serial one.
    if (port < 0) {
        o.port = defaults.port;
        status = 1;
        // An unknown port name: the field count tells whether serial fields follow.
        serial_fields = fields.size() == 12;
    } else {
        o.port = port;
    }

    if (serial_fields) {
        // A choice from a list: the index found, else the default and status 1.
        auto choose = [&](int found, int& value, int fallback) {
            value = found >= 0 ? found : fallback;
            if (found < 0) status = 1;
        };
        if (!next(field)) return status;
        // "9600" becomes "9600 " to match its table entry.
        std::string padded = field.size() < 5 ? field + std::string(5 - field.size(), ' ') : field;
        choose(index_of_exact(padded, baud_texts, baud_count), o.baud, defaults.baud);

        if (!next(field)) return status;
        choose(index_of_first_letter(field, parity_texts, parity_count), o.parity, defaults.parity);

        if (!next(field)) return status;
        choose(index_of_exact(field, data_bits_texts, data_bits_count), o.data_bits, defaults.data_bits);

        if (!next(field)) return status;
        choose(index_of_first_letter(field, handshake_texts, handshake_count), o.handshake, defaults.handshake);
    }

    struct Numeric {
        std::string PostScriptOptions::*value;
        std::size_t width;
        bool point;
    };
    // The order is that of the builder's last loop.
    const Numeric numerics[] = {{&PostScriptOptions::lines_per_page, 3, false},
                                {&PostScriptOptions::top_margin, 4, true},
                                {&PostScriptOptions::left_margin, 4, true},
                                {&PostScriptOptions::bottom_margin, 4, true}};
    for (const Numeric& n : numerics) {
        if (!next(field)) return status;
        if (fits_mask(field, n.width, n.point)) {
            o.*n.value = field;
        } else {
            // The default depends on the page length, which was parsed earlier: 66 lines for index
            // 0, else 51.
            o.*n.value = n.value == &PostScriptOptions::lines_per_page
                             ? (o.page_length == 0 ? std::string("66") : std::string("51"))
                             : defaults.*n.value;
            status = 1;
        }
    }
    return status;
}

}  // namespace setup
