/*
 * Turns the text of a printer driver into a DriverDefinition and that into stored bytes.
 * driver_parse splits the text into a fixed number of lines and reads each value by its line
 * position, counted from 0, with the number and escape parsers doing the single lines; a failed
 * parse leaves the caller's definition untouched. driver_record and driver_section_bytes then
 * build the printer record and the control section from a parsed definition. They check nothing
 * again, so the length limits rest on driver_parse.
 */
#include "suite/install/driver_file.h"

#include <algorithm>

namespace install {

namespace pf = printer_files;

// Order matters: driver_parse appends codes as it walks this list, and driver_section_bytes writes
// them in that order. The code number comes from the line itself, not from the place here.
const std::array<int, pf::escape_code_count> driver_escape_lines = {
    64,  65,  66,  71,  72,  68,  69,  115, 116, 138, 120, 121, 122, 123, 80,  81,
    77,  78,  74,  75,  83,  84,  85,  86,  87,  88,  89,  90,  131, 132, 134, 139,
    140, 128, 143, 136, 137, 124, 125, 126, 127, 147, 157, 151, 153, 155, 148, 158,
    152, 154, 156, 144, 129, 119, 117, 145, 130, 146, 18,  133, 63,
};

namespace {

constexpr int name_line = 0;
constexpr int features_line = 5;
constexpr int type_line = 6;
constexpr int methods_line = 7;
constexpr std::array<int, pf::attribute_count> attribute_lines = {67, 70, 73, 76, 79, 82, 85, 88};
constexpr int redefinition_lines[3] = {256, 257, 258};  // kinds 1, 2, 3
constexpr int range_line = 259;
constexpr uint8_t ctrl_z = 0x1A;

// Head words filled from a pair line: the line and the two words it gives.
struct PairLine {
    int line;
    int first_word, second_word;
};
constexpr PairLine pair_lines[] = {
    {8, pf::head_gfx_draft_horiz, pf::head_gfx_draft_vert},
    {9, pf::head_gfx_final_horiz, pf::head_gfx_final_vert},
    {10, pf::head_page_width, pf::head_page_height},
    {11, pf::head_portrait_text_vert, pf::head_portrait_text_horiz},
    {12, pf::head_portrait_graph_vert, pf::head_portrait_graph_horiz},
    {13, pf::head_landscape_text_vert, pf::head_landscape_text_horiz},
    {14, pf::head_landscape_graph_vert, pf::head_landscape_graph_horiz},
    {16, pf::head_serial_settings, pf::head_error_timeout},
    {17, pf::head_condensed_cpi_whole, pf::head_condensed_cpi_fraction},
};
// The seven numbers of the methods line, in order.
constexpr int method_words[7] = {
    pf::head_special_control,        pf::head_special_reposition,  pf::head_special_letter_quality,
    pf::head_method_portrait_draft,  pf::head_method_portrait_final, pf::head_method_landscape_draft,
    pf::head_method_landscape_final,
};

// A text line for a field of width characters: longer is allowed only when the rest is blanks,
// which are cut.
bool fit_field(const std::string& line, std::size_t width, std::string& out) {
    // With width 4, "ABCD  " is cut to "ABCD" and "ABCD E" is refused; a shorter line is taken
    // without padding.
    if (line.size() > width && line.find_first_not_of(' ', width) != std::string::npos) return false;
    out = line.substr(0, width);
    return true;
}

// Number n (0-based) of a list, 0 when missing.
uint16_t nth(const std::vector<uint16_t>& numbers, std::size_t n) { return n < numbers.size() ? numbers[n] : 0; }

// Copies text and its terminating NUL over the start of a field.
template <std::size_t N>
void copy_with_nul(std::array<uint8_t, N>& field, const std::string& text) {
    // A text that fills the field gets no NUL, and bytes after the NUL keep what the caller filled
    // in.
    std::size_t n = std::min(text.size(), N);
    std::copy_n(text.begin(), n, field.begin());
    if (n < N) field[n] = 0;
}

}  // namespace

// Stops at max_lines, at Ctrl-Z or at the end of the data, so text after the last wanted line is
// ignored. complete is false when fewer lines were found.
std::vector<std::string> driver_split_lines(const uint8_t* data, std::size_t n, int max_lines, bool& complete) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    for (; i < n && static_cast<int>(lines.size()) < max_lines; ++i) {
        uint8_t c = data[i];
        if (c == ctrl_z) break;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // A last line without its line end is not taken.
    complete = static_cast<int>(lines.size()) == max_lines;
    return lines;
}

// Reads optional blanks, a sign and digits up to the first other character; no digits give 0. The
// value wraps at 16 bits: 70000 gives 4464 and -1 gives 65535.
uint16_t driver_number(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    uint32_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = (value * 10 + static_cast<uint32_t>(field[i] - '0')) & 0xFFFF;
    if (negative) value = (0x10000 - value) & 0xFFFF;
    return static_cast<uint16_t>(value);
}

std::vector<uint16_t> driver_numbers(std::string_view line, char separator) {
    std::vector<uint16_t> numbers;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line.find(separator, start);
        std::string_view field = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Between commas an empty field counts as 0 and keeps the later numbers in place: "1,,3"
        // is 1, 0, 3. Between blanks it is skipped, so a run of blanks separates like one and an
        // empty line gives no numbers.
        if (separator != ' ' || !field.empty()) numbers.push_back(driver_number(field));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return numbers;
}

int driver_escape_line(std::string_view line, EscapeLine& out) {
    // The last tilde is the separator, so the code itself may contain others.
    std::size_t tilde = line.rfind('~');
    if (tilde == std::string_view::npos) return 0;
    std::string_view text = line.substr(0, tilde);
    std::vector<uint8_t> code;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        if (text[i] == '"') {
            std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) close = text.size();
            code.insert(code.end(), text.begin() + static_cast<long>(i) + 1, text.begin() + static_cast<long>(close));
            // For "A"" the run is two long: one quote joins the code after A and the other closes
            // the token.
            std::size_t run_end = close;
            while (run_end < text.size() && text[run_end] == '"') ++run_end;
            // Of the double quotes closing the token, all but the last are characters of it.
            if (run_end > close + 1) code.insert(code.end(), run_end - close - 1, static_cast<uint8_t>('"'));
            i = run_end;
        } else {
            std::size_t end = text.find(' ', i);
            if (end == std::string_view::npos) end = text.size();
            // A number token ends only at a blank, and just its low byte is kept: 283 becomes 27.
            code.push_back(static_cast<uint8_t>(driver_number(text.substr(i, end - i)) & 0xFF));
            i = end;
        }
    }
    if (code.empty()) return 0;
    uint16_t number = driver_number(line.substr(tilde + 1));
    // The range is tested on the 16-bit number, since 256 would turn into 0 in the byte below.
    if (number >= pf::escape_code_count || code.size() > pf::max_code_length) return -1;
    out.number = static_cast<uint8_t>(number);
    out.code = std::move(code);
    return 1;
}

DriverRead driver_parse(const uint8_t* data, std::size_t n, DriverDefinition& out) {
    bool complete = false;
    std::vector<std::string> lines = driver_split_lines(data, n, driver_line_count, complete);
    if (!complete) return {driver_short, static_cast<int>(lines.size())};

    DriverDefinition d;
    const std::string& name = lines[name_line];
    // A NUL would end the name early in the record, and the name could no longer be recognised.
    if (!fit_field(name, pf::name_chars, d.name) || d.name.find_first_not_of(' ') == std::string::npos ||
        d.name.find('\0') != std::string::npos)
        return {driver_bad_line, name_line};
    for (int k = 0; k < pf::attribute_count; ++k) {
        int at = attribute_lines[static_cast<std::size_t>(k)];
        if (!fit_field(lines[static_cast<std::size_t>(at)], pf::attribute_chars, d.attribute_names[static_cast<std::size_t>(k)]))
            return {driver_bad_line, at};
    }

    d.features = driver_number(lines[features_line]);
    d.head.words[pf::head_mark] = pf::head_mark_value;
    d.head.words[pf::head_printer_type] = driver_number(lines[type_line]);
    std::vector<uint16_t> methods = driver_numbers(lines[methods_line], ',');
    for (std::size_t i = 0; i < 7; ++i) d.head.words[static_cast<std::size_t>(method_words[i])] = nth(methods, i);
    for (const PairLine& p : pair_lines) {
        std::vector<uint16_t> pair = driver_numbers(lines[static_cast<std::size_t>(p.line)], ',');
        d.head.words[static_cast<std::size_t>(p.first_word)] = nth(pair, 0);
        d.head.words[static_cast<std::size_t>(p.second_word)] = nth(pair, 1);
    }

    for (int at : driver_escape_lines) {
        EscapeLine e;
        int rc = driver_escape_line(lines[static_cast<std::size_t>(at)], e);
        if (rc < 0) return {driver_bad_line, at};
        if (rc > 0) d.codes.push_back(std::move(e));
    }

    for (int kind = 1; kind <= 3; ++kind) {
        std::vector<uint16_t> numbers = driver_numbers(lines[static_cast<std::size_t>(redefinition_lines[kind - 1])], ' ');
        // The bound drops an odd number at the end: for kind 1, "65 97 66" gives the single entry
        // 65, 97, 1.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            d.redefinitions.push_back({static_cast<uint8_t>(numbers[i] & 0xFF), static_cast<uint8_t>(numbers[i + 1] & 0xFF),
                                       static_cast<uint8_t>(kind)});
    }
    std::vector<uint16_t> ranges = driver_numbers(lines[range_line], ' ');
    // Here the third number of a group takes the place that the kind has above; an incomplete
    // group is dropped.
    for (std::size_t i = 0; i + 2 < ranges.size(); i += 3)
        d.redefinitions.push_back({static_cast<uint8_t>(ranges[i] & 0xFF), static_cast<uint8_t>(ranges[i + 1] & 0xFF),
                                   static_cast<uint8_t>(ranges[i + 2] & 0xFF)});

    out = std::move(d);
    return {driver_ok, -1};
}

pf::PrinterRecord driver_record(const DriverDefinition& driver, uint8_t slot) {
    pf::PrinterRecord r;
    r.name.fill(' ');
    r.name[pf::name_chars] = 0;
    // The blanks have to be in place first, because copy_with_nul writes only the text and its
    // NUL.
    copy_with_nul(r.name, driver.name);
    r.controls_slot = slot;
    r.features = driver.features;
    for (std::size_t k = 0; k < r.attribute_names.size(); ++k) {
        auto& field = r.attribute_names[k];
        field.fill(' ');
        // The dot stays after a shorter name; a name of attribute_chars characters has its NUL
        // written over it.
        field[pf::attribute_chars] = '.';
        copy_with_nul(field, driver.attribute_names[k]);
    }
    return r;
}

std::vector<uint8_t> driver_section_bytes(const DriverDefinition& driver) {
    std::vector<uint8_t> out(pf::head_size);
    pf::head_encode(driver.head, out.data());
    for (const EscapeLine& e : driver.codes) {
        // Each code is its number, its length and its bytes: number 5 with 27 and 69 becomes 5, 2,
        // 27, 69.
        out.push_back(e.number);
        out.push_back(static_cast<uint8_t>(e.code.size()));
        out.insert(out.end(), e.code.begin(), e.code.end());
    }
    for (const RedefinitionEntry& r : driver.redefinitions) out.insert(out.end(), {pf::tag_redefinition, r[0], r[1], r[2]});
    out.push_back(pf::tag_end);
    return out;
}

}  // namespace install
