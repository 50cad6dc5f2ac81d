/*
 * Moves page settings between a catalogue record and PageSettings, steps each setting through a
 * fixed list, and works out how many lines and columns fit on the page. Numbers outside the lists
 * pass through the record unchanged; they are replaced by defaults only when a page is calculated.
 */
#include "designer/page_settings.h"

#include <array>

#include "suite/catalogue/catalogue_record.h"

using namespace catalogue;

namespace designer {

namespace {

constexpr std::array<int, 6> page_codes{0, 1, 2, 3, 4, 5};
constexpr std::array<int, 4> cpi_values{10, 12, 15, 17};
constexpr std::array<int, 2> lpi_values{6, 8};

template <std::size_t N>
int step_in(const std::array<int, N>& values, int value, bool forward) {
    // Adding N - 1 steps back without the unsigned index going below zero: CPI 10 at index 0 goes
    // to (0 + 3) % 4 = 3, which is 17.
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == value) return values[(forward ? i + 1 : i + N - 1) % N];
    return forward ? values.front() : values.back();
}

template <std::size_t N>
bool listed(const std::array<int, N>& values, int value) {
    for (int v : values)
        if (v == value) return true;
    return false;
}

// Width and length of a page in eighths of an inch.
struct PageSize {
    // Eighths keep 8½ (68) and 14⅞ (119) whole, so the arithmetic stays in integers.
    int width, length;
};

PageSize page_size_of(int code) {
    switch (code) {
        case 2: return {88, 68};   // 11 x 8½
        case 3: return {68, 112};  // Legal, 8½ x 14
        case 4: return {119, 88};  // Compt, 14⅞ x 11
        default: return {68, 88};  // 8½ x 11
    }
}

}  // namespace

PageSettings page_settings_of(const CatalogueRecord& record) {
    return {record_int16(record.bytes, record_page_at), record_int16(record.bytes, record_cpi_at),
            record_int16(record.bytes, record_lpi_at)};
}

void page_settings_put(CatalogueRecord& record, const PageSettings& page) {
    record_put_int16(record.bytes, record_page_at, page.page_size);
    record_put_int16(record.bytes, record_cpi_at, page.cpi);
    record_put_int16(record.bytes, record_lpi_at, page.lpi);
}

int page_size_step(int code, bool forward) { return step_in(page_codes, code, forward); }
int cpi_step(int cpi, bool forward) { return step_in(cpi_values, cpi, forward); }
int lpi_step(int lpi, bool forward) { return step_in(lpi_values, lpi, forward); }

int lines_per_page(const PageSettings& page) {
    const int lpi = listed(lpi_values, page.lpi) ? page.lpi : 6;
    // Multiplying before dividing keeps the fraction of an inch: 6 LPI on 8½ inches is 6 * 68 / 8
    // = 51.
    return lpi * page_size_of(page.page_size).length / 8;
}

int columns_per_page(const PageSettings& page) {
    const int cpi = listed(cpi_values, page.cpi) ? page.cpi : 10;
    // A part column is dropped: 17 * 68 / 8 is 144.5 and gives 144.
    return cpi * page_size_of(page.page_size).width / 8;
}

}  // namespace designer
