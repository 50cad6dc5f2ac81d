// mkforms: builds a forms directory from its readable sources.
//
//   mkforms SOURCE_DIR OUTPUT_DIR
//
// SOURCE_DIR holds catalogue.txt, NAME.frm form texts (UTF-8) and NAME.tab / NAME.lst companions
// (data/forms/README.md gives the format). OUTPUT_DIR receives NAME.FRM in code page 437 with CR
// LF line ends, the companions, and QUILLPAD.DAT with one record per "record" line. Host paths.
// Exit status 0, or 1 with a message on the error output.
#include <sys/stat.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal_render.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/catalogue_record.h"

using namespace catalogue;

namespace fs = std::filesystem;

namespace {

// Turns a directory of readable form sources into a forms directory: form texts are recoded to
// code page 437, companions are copied and a catalogue of fixed-size records is built. The work
// takes two passes, and their order matters. The first writes the form files; the second goes
// through catalogue.txt, measures the form sources and sets the dates of files the first pass
// made. Records gather in memory and are written at the very end, so an error reported for a
// listing line leaves the catalogue unwritten, while form files already made stay.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a failed write, such as one on a full disk, into the result; left to
    // the destructor it would go unnoticed. A file that could not be opened gives false as well.
    return static_cast<bool>(out.flush());
}

// UTF-8 text to code page 437, line feeds kept; false at a character the code page lacks.
bool to_cp437(const std::string& utf8, std::string& out, std::string& error) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The top bits of the first byte give the length of the sequence: 110 means two bytes,
        // 1110 three and 11110 four. A byte that cannot start a character gives 0.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            error = "bad UTF-8 at byte " + std::to_string(i);
            return false;
        }
        // The mask keeps the data bits of the first byte, and each following byte adds six more.
        // For E2 86 91 the mask is 0F, which leaves 2; the next bytes make it 86 and then 2191,
        // all in hexadecimal, the upwards arrow.
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // Line ends skip the lookup, because code page 437 also has pictures at these two byte
        // values.
        const int byte = code == '\n' || code == '\r' ? static_cast<int>(code) : platform::cp437_from_unicode(code);
        if (byte < 0) {
            error = "no code page 437 character for U+" + std::to_string(static_cast<unsigned long>(code));
            return false;
        }
        out.push_back(static_cast<char>(byte));
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    // getline gives no part after a closing separator, so the empty last field is added here:
    // "a|b|" has three parts. The field counts checked in main depend on this.
    if (!line.empty() && line.back() == by) parts.emplace_back();
    return parts;
}

// Sets a file's time to noon of a YY/MM/DD date (years below 80 are 20YY).
void set_date(const fs::path& path, const std::string& date) {
    std::tm t{};
    // The date needs digits at positions 0, 3 and 6, since stoi throws on anything else; the
    // separators between them are not looked at.
    int year = std::stoi(date.substr(0, 2));
    // tm_year counts from 1900, so "05" gives 105 and "94" gives 94.
    t.tm_year = (year < 80 ? 2000 + year : 1900 + year) - 1900;
    t.tm_mon = std::stoi(date.substr(3, 2)) - 1;
    t.tm_mday = std::stoi(date.substr(6, 2));
    t.tm_hour = 12;
    // A value of -1 lets mktime work out whether daylight saving time applies on that day.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    utimbuf times{when, when};
    utime(path.c_str(), &times);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "mkforms: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: mkforms SOURCE_DIR OUTPUT_DIR");
    const fs::path source = argv[1], output = argv[2];
    std::error_code ec;
    // With an error code this call does not throw; a directory that could not be made shows up as
    // a failed write later.
    fs::create_directories(output, ec);

    // Form texts and companions.
    std::vector<fs::path> inputs;
    // The paths are collected before anything is written, so new files cannot disturb the listing
    // when both arguments name the same directory.
    for (const auto& entry : fs::directory_iterator(source)) inputs.push_back(entry.path());
    for (const fs::path& in : inputs) {
        const std::string ext = in.extension().string();
        // The extensions are compared in lower case exactly, so a source named A.FRM is passed
        // over.
        if (ext != ".frm" && ext != ".tab" && ext != ".lst") continue;
        std::string bytes;
        if (!read_file(in, bytes)) return fail("cannot read " + in.string());
        if (ext == ".frm") {
            std::string text, error;
            if (!to_cp437(bytes, text, error)) return fail(in.string() + ": " + error);
            bytes.clear();
            for (char c : text) {
                // Sources are expected to end their lines with a line feed alone, as a carriage
                // return is put before each one.
                if (c == '\n') bytes += '\r';
                bytes += c;
            }
        }
        // The upper-case name has to agree with the one the second pass builds when it sets a
        // form's date.
        if (!write_file(output / upper(in.filename().string()), bytes)) return fail("cannot write " + in.string());
    }

    // The catalogue, and the dates of the form files.
    std::string listing;
    if (!read_file(source / "catalogue.txt", listing)) return fail("cannot read catalogue.txt");
    std::string catalogue;
    std::istringstream lines(listing);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Comments and blank lines are counted too, so that messages give the true line in the
        // listing.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = split(line, '|');
        const std::string where = "catalogue.txt:" + std::to_string(number) + ": ";
        // Such a line only dates a form file and adds no record to the catalogue.
        if (f[0] == "file" && f.size() == 3) {
            set_date(output / (upper(f[1]) + ".FRM"), f[2]);
            continue;
        }
        if (f[0] != "record" || f.size() != 9) return fail(where + "expected record|NAME|PAGE|CPI|LPI|MARKERS|CREATED|CHANGED|CATEGORIES");
        const std::string name = upper(f[1]);
        const fs::path form = output / (name + ".FRM");
        int count = 0;
        unsigned width = 0;
        std::string utf8, text, error;
        // The record is made even when the form source cannot be read; its count and width then
        // stay 0 and no date is set.
        if (read_file(source / (lower(f[1]) + ".frm"), utf8)) {
            if (!to_cp437(utf8, text, error)) return fail(where + error);
            measure_form_text(text, count, width);
            set_date(form, f[6]);
        }
        CatalogueRecord r = record_new(name, count, width, f[6], f[7]);
        record_put_int16(r.bytes, record_page_at, std::stoi(f[2]));
        record_put_int16(r.bytes, record_cpi_at, std::stoi(f[3]));
        record_put_int16(r.bytes, record_lpi_at, std::stoi(f[4]));
        unsigned options = 0;
        // The letters may come in any order and add up, so "PD" sets two option bits; a letter not
        // tested here has no effect.
        for (char m : f[5]) {
            if (m == 'P') options |= option_p;
            if (m == 'M') options |= option_m;
            if (m == 'D') options |= option_d;
            if (m == 'T') {
                const int stops[] = {5, 15, 40, 60};
                for (std::size_t i = 0; i < record_tab_count; ++i)
                    record_put_int16(r.bytes, record_tabs_at + 2 * i, i < 4 ? stops[i] : -1);
            }
            if (m == 'A') record_put_int16(r.bytes, record_fields_at + 4, 1);
        }
        record_put_int16(r.bytes, record_options_at, static_cast<int>(options));
        const std::vector<std::string> categories = split(f[8], ',');
        // Categories beyond the number a record holds are dropped without a message.
        for (std::size_t i = 0; i < categories.size() && i < record_category_count; ++i) {
            std::string c = categories[i];
            // Brings the name to exactly 10 characters: "Letters" gets three blanks, and a longer
            // name is cut.
            c.resize(10, ' ');
            record_put_text(r.bytes, record_categories_at + i * record_category_width, record_category_width, c);
        }
        // Records follow each other with nothing between them, so record n, counted from 0, starts
        // at n times record_size.
        catalogue.append(reinterpret_cast<const char*>(r.bytes), record_size);
    }
    if (!write_file(output / catalogue_file_name, catalogue)) return fail("cannot write the catalogue");
    return 0;
}
