// The 799-byte record of the forms catalogue QUILLPAD.DAT: its byte layout and the field rules the
// forms list relies on, apart from any file call.
//
// Integers are little-endian. Text fields end at a NUL inside their width (a field without one
// ends at its width); bytes after the end are kept but never interpreted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace catalogue {

constexpr std::size_t record_size = 799;
// Name to date changed: what one row of the forms list shows.
constexpr std::size_t record_head_size = 89;

constexpr std::size_t record_name_at = 0, record_name_width = 9;
constexpr std::size_t record_lines_at = 9;
constexpr std::size_t record_width_at = 11;
constexpr std::size_t record_page_at = 13;
constexpr std::size_t record_cpi_at = 15;
constexpr std::size_t record_lpi_at = 17;
constexpr std::size_t record_options_at = 19;
constexpr std::size_t record_tabs_at = 21, record_tab_count = 25;
constexpr std::size_t record_created_at = 71, record_changed_at = 80, record_date_width = 9;
constexpr std::size_t record_categories_at = 89, record_category_width = 11, record_category_count = 10;
constexpr std::size_t record_categories_size = record_category_width * record_category_count;
constexpr std::size_t record_fields_at = 199, record_field_count = 100, record_field_entry = 6;

// Option bits, shown as the markers P, M and D.
constexpr unsigned option_p = 1, option_m = 2, option_d = 4;

struct CatalogueRecord {
    uint8_t bytes[record_size];
};

// The record head, as catalogue_read_head gives it.
struct CatalogueHead {
    uint8_t bytes[record_head_size];
};

// Little-endian words at an offset of a record or head.
int record_int16(const uint8_t* bytes, std::size_t at);
unsigned record_uint16(const uint8_t* bytes, std::size_t at);
void record_put_int16(uint8_t* bytes, std::size_t at, int value);

// A text field: the bytes up to its NUL or its width.
std::string record_text(const uint8_t* bytes, std::size_t at, std::size_t width);
// Writes a text into a field: at most width - 1 characters and a NUL; the bytes after it stay.
void record_put_text(uint8_t* bytes, std::size_t at, std::size_t width, const std::string& text);

// The name field as stored.
std::string record_name(const uint8_t* bytes);
// The name compared the catalogue's way: blanks at both ends removed, upper case.
std::string record_plain_name(const uint8_t* bytes);
// Category i (0..9) of a whole record.
std::string record_category(const CatalogueRecord& record, std::size_t i);

// Marker T: one of the first 13 tab stops is neither -1 nor the standard column 9, 19, ..., 129 of
// its position, or one of stops 14 to 25 is not -1.
bool record_custom_tabs(const CatalogueRecord& record);
// Marker A: a field table entry has a non-zero value.
bool record_has_fields(const CatalogueRecord& record);

// Display name of a page size code: 0 five blanks, 1 "8\xABx11", 2 "11x8\xAB", 3 "Legal",
// 4 "Compt", 5 and any code outside 0..5 "Cust.".
std::string page_size_name(int code);

// The YYMMDD number of a YY/MM/DD date field, each part's two characters read as the C runtime's
// atoi does (a part that is not a number counts as 0).
long record_date_number(const uint8_t* bytes, std::size_t at);
// A YY/MM/DD date field as MM/DD/YY (the same characters reordered); a byte that cannot be shown
// (a control byte, or the end of the text) shows as a blank.
std::string record_date_shown(const uint8_t* bytes, std::size_t at);

// A YY/MM/DD text of a MM/DD/YY date text (the date_today and file_date_text forms).
std::string record_date_of(const std::string& month_day_year);

// Line count and width of a form text (as read in text mode: lines end in a line feed): the text is
// taken in pieces of at most 298 characters, each ending after a line feed; every piece counts as a
// line and the width is the longest piece, its line feed counted.
void measure_form_text(const std::string& text, int& lines, unsigned& width);

// A new record as catalogue_add_form makes it: the name upper-cased and blank-padded to 8, the
// line count and width, page size 5, CPI 10, LPI 6, no option bits, the standard tab stops 9 to 69,
// the two YY/MM/DD dates, ten blank categories and an empty field table.
CatalogueRecord record_new(const std::string& name, int lines, unsigned width, const std::string& created,
                           const std::string& changed);

}  // namespace catalogue
