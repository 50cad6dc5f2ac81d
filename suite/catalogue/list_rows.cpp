/*
 * Turns the entries of a loaded list into a sorted table of rows and produces the text of a form
 * row. Form rows and group rows share one array, and a single sort by status code puts them in
 * display order, because the group codes lie around the form codes. Group rows point at static
 * strings and form rows at their entry, so the table must go whenever the entries do. Texts are
 * padded or cut to fixed widths so that the column lines of headings, rules and form rows meet.
 */
#include "suite/catalogue/list_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/dates.h"
#include "common/text.h"
#include "platform/memory.h"

using namespace common;

namespace catalogue {

namespace {

// Column widths of the list between the column lines.
constexpr int column_widths[] = {2, 8, 5, 3, 3, 5, 8, 8, 6};

// The nine widths add up to 48, and the 8 junctions between them make 56, which is row_width.
std::string rule(char line, char junction) {
    std::string text;
    for (int w : column_widths) {
        if (!text.empty()) text += junction;
        text.append(static_cast<std::size_t>(w), line);
    }
    return text;
}

const std::string& group_text(int status, int key) {
    // Static, because rows keep the address of the string returned. The end line is 1 + 19 + 16 +
    // 19 + 1 = 56 characters.
    static const std::string both = "Forms on Disk (.FRM) and in Organizer (.DAT) File       ";
    static const std::string disk = "Forms on Disk (.FRM) and not in Organizer (.DAT) File   ";
    static const std::string catalogue = "Forms in Organizer (.DAT) File and not on Disk (.FRM)   ";
    static const std::string top = rule('\xC4', '\xC2');
    static const std::string separator = rule('\xC4', '\xC5');
    static const std::string bottom = rule('\xC4', '\xC1');
    static const std::string blank(row_width, ' ');
    static const std::string end = " " + std::string(19, '\xDF') + " Bottom of List " + std::string(19, '\xDF') + " ";
    switch (key) {
        case 0: return status == 10 ? both : status == 40 ? disk : catalogue;
        case 1: return top;
        case 2: return column_titles_text();
        case 3: return separator;
        default: break;
    }
    // Reached with key -1: 30 and 60 are blank lines, 90 ends the list, and 20, 50 and 80 close a
    // group with the bottom rule.
    if (status == 30 || status == 60) return blank;
    return status == 90 ? end : bottom;
}

std::string fit(const std::string& text, std::size_t width) {
    std::string t = text;
    // resize cuts as well as pads: at width 3, "10" gains a blank and "1200" becomes "120".
    t.resize(width, ' ');
    return t;
}

std::string formatted(const char* format, long value, std::size_t width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return fit(buffer, width);
}

// A text as it may stand on the screen: control bytes shown as blanks.
std::string shown(std::string text) {
    // The cast keeps bytes from 128 up: where char is signed they would be negative and turn into
    // blanks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

}  // namespace

bool is_form_status(int status) {
    return status == status_both || status == status_disk_only || status == status_catalogue_only;
}

std::string row_sort_key(const FormEntry& entry, const std::string& sort_key) {
    if (sort_key == "NAME") {
        std::string key = blank_fill(8);
        overlay_text(key, entry.name);
        return key;
    }
    char buffer[32];
    if (sort_key == "PAGE") {
        // Right-aligned so that comparing bytes orders the numbers: 5 sorts before 10, which it
        // would not when left-aligned.
        std::snprintf(buffer, sizeof buffer, "%8d", entry.page_size);
        return fit(buffer, 8);
    }
    if (sort_key == "DATE") {
        // The number 10105 becomes "00010105"; with leading zeros, byte order is number order.
        std::snprintf(buffer, sizeof buffer, "%08ld", entry.date);
        return fit(buffer, 8);
    }
    if (sort_key == "CATEGORY") return fit(entry.category, 8);
    // Equal keys leave the order to the stable sort, which keeps that of the entries.
    return blank_fill(8);
}

// The literal is split after some column lines because a hex escape swallows the hex digits that
// follow it, and the C and A of the titles are such digits.
const std::string& column_titles_text() {
    static const std::string text = " \xFB\xB3 Name   \xB3Page \xB3" "CPI\xB3LPI\xB3" "ATMDP\xB3" "Created \xB3" "Changed \xB3Size  ";
    return text;
}

std::string form_row_text(const FormEntry& entry, const CatalogueHead* head, bool tagged) {
    std::string name = entry.name;
    int page = 0, cpi = 0, lpi = 0;
    unsigned options = 0;
    // These values stand when there is no head; the entry's date then appears as the date changed.
    std::string created = blank_fill(8), changed = number_to_date(entry.date);
    if (head != nullptr) {
        name = record_name(head->bytes);
        page = record_int16(head->bytes, record_page_at);
        cpi = record_int16(head->bytes, record_cpi_at);
        lpi = record_int16(head->bytes, record_lpi_at);
        options = record_uint16(head->bytes, record_options_at);
        created = record_date_shown(head->bytes, record_created_at);
        changed = record_date_shown(head->bytes, record_changed_at);
    }
    std::string markers;
    // The order follows the heading ATMDP. A and T were worked out at load from the whole record,
    // as the field table lies beyond the head.
    markers += entry.fields ? '*' : ' ';
    markers += entry.custom_tabs ? '*' : ' ';
    markers += options & option_m ? '*' : ' ';
    markers += options & option_d ? '*' : ' ';
    markers += options & option_p ? '*' : ' ';
    char right_name[16];
    std::snprintf(right_name, sizeof right_name, "%8.8s", shown(name).c_str());

    std::string text = " ";
    text += tagged ? '\xFB' : ' ';
    text += ' ';
    text += right_name;
    text += ' ' + fit(page_size_name(page), 5);
    text += ' ' + formatted("%-3ld", cpi, 3);
    text += ' ' + formatted("%-3ld", lpi, 3);
    text += ' ' + markers;
    text += ' ' + fit(shown(created), 8);
    text += ' ' + fit(shown(changed), 8);
    text += ' ' + formatted("%-6lu", entry.size, 6);
    const std::string& titles = column_titles_text();
    // Works by position, so the pieces above must total 56 like the titles: 3 + 8 + 6 + 4 + 4 + 6
    // + 9 + 9 + 7.
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == '\xB3') text[i] = '\xB3';
    return text;
}

void list_build_rows(FormList& list, const ListSettings& settings) {
    list_free_rows(list);
    int forms = 0;
    for (const FormEntry* e = list.first; e != nullptr; e = e->next) ++forms;
    if (forms == 0) return;
    // The groups need at most 6 + 6 + 5 rows and the list end 1, so at most 18 of the 20 extra
    // rows are filled; the rest keep status 255 and mark the end of the table.
    const int capacity = forms + 20;
    void* block = platform::memory_allocate(sizeof(ListRow) * static_cast<std::size_t>(capacity));
    if (block == nullptr) return;
    auto* rows = new (block) ListRow[capacity];
    int n = 0;
    for (FormEntry* e = list.first; e != nullptr; e = e->next, ++n) {
        rows[n].status = e->status;
        std::memcpy(rows[n].key, row_sort_key(*e, settings.sort_key).data(), 8);
        rows[n].entry = e;
    }
    auto group = [&](int status, int key) {
        rows[n].status = static_cast<uint8_t>(status);
        std::memset(rows[n].key, ' ', 8);
        if (key >= 0) rows[n].key[0] = static_cast<char>('0' + key);
        rows[n].text = &group_text(status, key);
        ++n;
    };
    // Each group's codes enclose its form status, 10 < 15 < 20 < 30 for the first, which is what
    // lets the sort place them. The last group needs no blank line, as the end row follows it.
    const struct {
        bool shown;
        int title, bottom, blank;
    } groups[] = {
        {list.group_both, 10, 20, 30},
        {list.group_disk_only, 40, 50, 60},
        {list.group_catalogue_only, 70, 80, 0},
    };
    for (const auto& g : groups) {
        if (!g.shown) continue;
        for (int key = 0; key < 4; ++key) group(g.title, key);
        group(g.bottom, -1);
        if (g.blank != 0) group(g.blank, -1);
    }
    group(90, -1);
    // The four heading rows of a group share one status and are ordered by their keys 0 to 3.
    std::stable_sort(rows, rows + n, [](const ListRow& a, const ListRow& b) {
        if (a.status != b.status) return a.status < b.status;
        return std::memcmp(a.key, b.key, 8) < 0;
    });
    list.rows = rows;
    list.row_count = n;
}

void list_free_rows(FormList& list) {
    // Entries and group texts are not owned by the table and stay. Tags live in the rows and are
    // lost with them.
    if (list.rows != nullptr) platform::memory_release(list.rows);
    list.rows = nullptr;
    list.row_count = 0;
    list.top = 0;
    list.current = -1;
}

}  // namespace catalogue
