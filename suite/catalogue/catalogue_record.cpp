/*
 * Translates between the raw bytes of a catalogue record and the numbers, names, texts and dates
 * the program works with. Small readers and writers handle one value at a byte position; the later
 * functions build on them to answer questions about a record or to fill a new one. Nothing here
 * keeps state or opens a file, and positions are not checked, so the caller must pass bytes that
 * reach past the field asked for.
 */
#include "suite/catalogue/catalogue_record.h"

#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "platform/bytes.h"

using namespace common;

namespace catalogue {

// Sign-extended, so the bytes FF FF read as -1, the value that marks an unused tab stop.
int record_int16(const uint8_t* bytes, std::size_t at) {
    return static_cast<int16_t>(platform::read_le16(bytes + at));
}

unsigned record_uint16(const uint8_t* bytes, std::size_t at) { return platform::read_le16(bytes + at); }

void record_put_int16(uint8_t* bytes, std::size_t at, int value) {
    platform::write_le16(bytes + at, static_cast<uint16_t>(value));
}

// Ends at the first NUL or after width bytes, so a slot filled to its end without a NUL is still
// read within bounds.
std::string record_text(const uint8_t* bytes, std::size_t at, std::size_t width) {
    const auto* start = reinterpret_cast<const char*>(bytes + at);
    return std::string(start, strnlen(start, width));
}

void record_put_text(uint8_t* bytes, std::size_t at, std::size_t width, const std::string& text) {
    // One byte is kept for the NUL: 12 characters for an 11-byte slot store 10. The width must be
    // at least 1, and bytes after the NUL keep their old content.
    const std::size_t n = text.size() < width ? text.size() : width - 1;
    std::memcpy(bytes + at, text.data(), n);
    bytes[at + n] = 0;
}

std::string record_name(const uint8_t* bytes) { return record_text(bytes, record_name_at, record_name_width); }

std::string record_plain_name(const uint8_t* bytes) { return copy_upper_trim(record_name(bytes)); }

std::string record_category(const CatalogueRecord& record, std::size_t i) {
    return record_text(record.bytes, record_categories_at + i * record_category_width, record_category_width);
}

bool record_custom_tabs(const CatalogueRecord& record) {
    for (std::size_t i = 0; i < record_tab_count; ++i) {
        const int stop = record_int16(record.bytes, record_tabs_at + 2 * i);
        if (stop == -1) continue;
        // The default stops are 9, 19 ... 129 for slots 0 to 12; a stop in any later slot counts
        // as custom whatever its value.
        if (i >= 13 || stop != static_cast<int>(9 + 10 * i)) return true;
    }
    return false;
}

bool record_has_fields(const CatalogueRecord& record) {
    for (std::size_t i = 0; i < record_field_count; ++i)
        if (record_int16(record.bytes, record_fields_at + i * record_field_entry + 4) != 0) return true;
    return false;
}

std::string page_size_name(int code) {
    static const char* const names[] = {"     ", "8\xABx11", "11x8\xAB", "Legal", "Compt", "Cust."};
    return code >= 0 && code <= 5 ? names[code] : names[5];
}

long record_date_number(const uint8_t* bytes, std::size_t at) {
    // Stored as year/month/day, so the numbers compare in date order within a century: "95/03/14"
    // gives 950314. Blank or missing parts count as 0.
    const std::string date = record_text(bytes, at, record_date_width);
    // Each part is its two characters.
    auto part = [&](std::size_t from) { return from < date.size() ? std::atoi(date.substr(from, 2).c_str()) : 0; };
    const long year = part(0), month = part(3), day = part(6);
    return (year < 0 ? 0 : year) * 10000 + (month < 0 ? 0 : month) * 100 + (day < 0 ? 0 : day);
}

std::string record_date_shown(const uint8_t* bytes, std::size_t at) {
    std::string date = record_text(bytes, at, record_date_width);
    // Exactly 8 characters, so the substr calls below cannot throw on a short or empty date.
    date.resize(8, ' ');
    for (char& c : date)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return date.substr(3, 2) + '/' + date.substr(6, 2) + '/' + date.substr(0, 2);
}

std::string record_date_of(const std::string& month_day_year) {
    std::string d = month_day_year;
    if (d.size() < 8) return "  /  /  ";
    // The year is taken from the end, so "03/14/1995" and "03/14/95" both give "95/03/14".
    return d.substr(d.size() - 2, 2) + '/' + d.substr(0, 2) + '/' + d.substr(3, 2);
}

void measure_form_text(const std::string& text, int& lines, unsigned& width) {
    constexpr std::size_t piece_max = 298;
    lines = 0;
    width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t line_feed = text.find('\n', at);
        std::size_t end = line_feed == std::string::npos ? text.size() : line_feed + 1;
        // A longer line counts as several: 300 characters and a line feed make pieces of 298 and
        // 3, thus 2 lines of width 298. The line feed is part of the width.
        if (end - at > piece_max) end = at + piece_max;
        ++lines;
        if (end - at > width) width = static_cast<unsigned>(end - at);
        at = end;
    }
}

CatalogueRecord record_new(const std::string& name, int lines, unsigned width, const std::string& created,
                           const std::string& changed) {
    CatalogueRecord r{};
    std::string padded = copy_upper_trim(name);
    padded.resize(8, ' ');
    record_put_text(r.bytes, record_name_at, record_name_width, padded);
    record_put_int16(r.bytes, record_lines_at, lines);
    record_put_int16(r.bytes, record_width_at, static_cast<int>(width));
    record_put_int16(r.bytes, record_page_at, 5);
    record_put_int16(r.bytes, record_cpi_at, 10);
    record_put_int16(r.bytes, record_lpi_at, 6);
    for (std::size_t i = 0; i < record_tab_count; ++i)
        record_put_int16(r.bytes, record_tabs_at + 2 * i, i < 7 ? static_cast<int>(9 + 10 * i) : -1);
    record_put_text(r.bytes, record_created_at, record_date_width, created);
    record_put_text(r.bytes, record_changed_at, record_date_width, changed);
    for (std::size_t i = 0; i < record_category_count; ++i)
        record_put_text(r.bytes, record_categories_at + i * record_category_width, record_category_width,
                        blank_fill(10));
    // Only the first 4 bytes of each entry are set; the word after them stays zero, which
    // record_has_fields takes as no field.
    for (std::size_t i = 0; i < record_field_count; ++i)
        std::memset(r.bytes + record_fields_at + i * record_field_entry, 0xFF, 4);
    return r;
}

}  // namespace catalogue
