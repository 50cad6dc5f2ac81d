// The rows of the forms list: form rows and the group rows around them, their sort keys, their
// texts (56 characters, code page 437) and the order of the list.
#pragma once

#include <cstdint>
#include <string>

#include "suite/catalogue/catalogue_record.h"
#include "suite/catalogue/form_list.h"

namespace catalogue {

constexpr int row_width = 56;
constexpr uint8_t status_no_row = 255;

struct ListRow {
    uint8_t status = status_no_row;   // a form status, a group row code or 255 (end of table)
    char key[9] = {};                 // sort key, 8 characters
    FormEntry* entry = nullptr;       // of a form row
    const std::string* text = nullptr;  // of a group row
    uint8_t tagged = 0;
};

// True for the statuses of form rows (15, 45, 75).
bool is_form_status(int status);

// The key of a form row under a sort key: NAME the name over 8 blanks, PAGE the page size code
// right-aligned in 8, DATE the YYMMDD number in 8 zero-filled digits, CATEGORY the category padded
// to 8, anything else (UNSORTED) 8 blanks.
std::string row_sort_key(const FormEntry& entry, const std::string& sort_key);

// The text of a form row. head is the record head of a catalogued form (null for a form on disk
// only or when the head could not be read: the entry's name and date, zeros and a blank date
// created). Fields too wide for their column are cut, so the column lines always stand where the
// heading has them.
std::string form_row_text(const FormEntry& entry, const CatalogueHead* head, bool tagged);

// The heading line with the column titles.
const std::string& column_titles_text();

// Builds the row table of the list: one row per entry, the group rows of each group whose flag is
// set, sorted by status and then key (equal rows keep the entries' order). No table for a count of
// 0 or when memory runs out.
void list_build_rows(FormList& list, const ListSettings& settings);
// Frees the row table.
void list_free_rows(FormList& list);

}  // namespace catalogue
