// A form's page settings, kept in its catalogue record: the page size code (the six codes of the
// forms list), characters per inch and lines per inch, and the page they make.
#pragma once

#include <string>

namespace catalogue {
struct CatalogueRecord;
}

namespace designer {

struct PageSettings {
    int page_size = 5;  // 0-5; the record may hold any number, shown as "Cust." outside 0-5
    int cpi = 10;       // 10, 12, 15 or 17 (a record may hold another number)
    int lpi = 6;        // 6 or 8
    bool operator==(const PageSettings&) const = default;
};

PageSettings page_settings_of(const catalogue::CatalogueRecord& record);
void page_settings_put(catalogue::CatalogueRecord& record, const PageSettings& page);

// The next value of each setting in its list (page size 0-5, CPI 10, 12, 15, 17, LPI 6, 8), forward
// or back, wrapping; a value outside the list goes to the list's first (forward) or last entry.
int page_size_step(int code, bool forward);
int cpi_step(int cpi, bool forward);
int lpi_step(int lpi, bool forward);

// The page of the settings: codes 1 8½x11, 2 11x8½, 3 Legal (8½x14 in.), 4 Compt (14⅞x11 in.);
// 0, Cust. and codes outside 0-5 count as 8½x11. Lines per page = LPI times the length, characters
// per line = CPI times the width (whole ones); a CPI or LPI outside the lists counts as 10 or 6.
int lines_per_page(const PageSettings& page);
int columns_per_page(const PageSettings& page);

}  // namespace designer
