// Rows of a window's buffer: reading one row, and moving rows up over deleted ones.
#include <cstring>

#include "platform/bytes.h"
#include "windows/detail/kernel_state.h"

using namespace windows::detail;

int win_read_row(int w, int row, char* destination, uint16_t* first_cell) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    if (row < 0 || row >= r->rows || destination == nullptr) return win_bad_parameter;
    const uint8_t* p = cell(r, row, 0);
    for (int c = 0; c < r->columns; ++c) destination[c] = static_cast<char>(p[2 * c]);
    if (first_cell != nullptr) *first_cell = platform::read_le16(p);
    return win_done;
}

int win_delete_rows(int w, int first, int last, int width, int n) {
    WindowRecord* r;
    if (int st = lookup(w, r); st != win_done) return st;
    const long total = long{r->rows} * r->columns;
    if (first < 0 || last < first || width < 1 || n < 0) return win_bad_parameter;
    const long target = long{first} * width, source = long{first + n} * width;
    if (source >= total) return win_bad_parameter;
    long count = long{last - first} * width + 1;
    // Never read or write past the end of the buffer.
    if (source + count > total) count = total - source;
    uint8_t* cells = at(r->buffer);
    std::memmove(cells + target * 2, cells + source * 2, static_cast<std::size_t>(count) * 2);
    mark_all_rows(r);
    return win_done;
}
