/*
 * Shows one printer record at a time, lets the user page to another, and edits the one chosen with
 * Enter. The fixed picture comes from features_layout and the values from features_fields, whose
 * entries tie a place in the record's bytes to a screen position and to neighbouring fields.
 * browse leaves the chosen record in decoded form; features_screen turns it into bytes for the
 * field editor and decodes them again when saving. Numbers are 1-based for the table file and
 * 0-based in utility.current_printer.
 */
#include "drivers_utility/features_screen.h"

#include <cstdio>

#include "drivers_utility/credits.h"
#include "drivers_utility/printer_select.h"
#include "drivers_utility/utility_state.h"
#include "platform/keyboard.h"
#include "printer_files/printer_record.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "windows/keys.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {

namespace pf = printer_files;

constexpr int features_place = 31;
// Names lie 12 bytes apart: k = 1 gives 33, k = 2 gives 45, and k = 8 gives 117, whose field ends
// at byte 128, the last of the record.
constexpr int attribute_place(int k) { return 33 + 12 * (k - 1); }
constexpr int attribute_length = 12;

// Attribute k is shown in row 10 + k, beside its number in the texts table, so the two must move
// together. Tab leads from any of these names to the first print mode.
constexpr Field attribute(const char* name, int k, int up, int down, int left, int right) {
    return {name, field_text, attribute_length, attribute_place(k), 0, 10 + k, 7, 13,
            up, down, left, right, portrait_final};
}
// These fields share the 16-bit word at features_place and differ in the bit they show. A width of
// 4 leaves room for a three-letter value and the highlighted cell before it.
constexpr Field feature(const char* name, int bit, int row, int column, int up, int down, int left,
                        int right, int tab) {
    return {name, field_feature_bit, 2, features_place, bit, row, column, 4,
            up, down, left, right, tab};
}

// The blanks between parentheses are where the feature values go. The FINAL text starts in column
// 33 and has its opening parenthesis in column 45, so the value at column 47 stands in the middle
// of columns 46 to 50.
const LayoutText texts[] = {
    {4, 23, "Available  Features  Information"},
    {8, 1, "     Available  Attributes               Available  Print  Modes               "},
    {11, 3, " 1."}, {12, 3, " 2."}, {13, 3, " 3."}, {14, 3, " 4."},
    {15, 3, " 5."}, {16, 3, " 6."}, {17, 3, " 7."}, {18, 3, " 8."},
    {10, 33, "     Portrait      "}, {10, 53, "     Sideways        "},
    {11, 33, " DRAFT      (     )"}, {11, 53, " DRAFT       (     ) "},
    {12, 33, " FINAL      (     )"}, {12, 53, " FINAL       (     ) "},
    {14, 33, "        CPI        "}, {14, 53, "         LPI         "},
    {15, 33, "    10  (     )    "}, {15, 53, "      6  (     )     "},
    {16, 33, "    12  (     )    "}, {16, 53, "      8  (     )     "},
    {17, 33, "    15  (     )    "}, {17, 53, "  Copies (     )     "},
    {18, 33, "    17  (     )    "}, {18, 53, "  Cancel (     )     "},
};
const LayoutBox boxes[] = {
    {3, 21, 5, 56, LineStyle::double_line},   // the heading
    {9, 3, 19, 29, LineStyle::double_line},   // attributes
    {9, 33, 19, 75, LineStyle::double_line},  // print modes
};
const LayoutRule rules[] = {
    {3, 0, 77, line::double_horizontal, line::double_horizontal, line::double_horizontal},
    {13, 33, 75, line::double_single_tee_right, line::single_horizontal, line::double_single_tee_left},
};
const LayoutCell cells[] = {{3, 21, line::double_tee_down}, {3, 56, line::double_tee_down}};

const char browse_help[] =
    "[PgUp]:Previous         [PgDn]:Next         [Enter]:Select          [Esc]:Exit";

constexpr uint8_t alt_s_scan = 0x1F;
constexpr uint8_t c_scan = 0x2E;

void record_show(int w, const pf::PrinterRecord& record) {
    printer_name_show(record);
    if (utility.show_raw_features) {
        char raw[16];
        // A 16-bit value takes at most five digits, so the text is 12 characters and fits the
        // buffer with its closing zero.
        std::snprintf(raw, sizeof raw, "Avail =%5u", static_cast<unsigned>(record.features));
        win_write(w, win_write_at | win_write_raw, 0, 0, 1, 2, raw);
    }
    // The fields address bytes of the file form, so the record is encoded before they are drawn.
    const std::vector<uint8_t> bytes = pf::record_bytes(record);
    for (const Field& f : features_fields) field_show(f, bytes);
}

// Browses from the current printer. The printer chosen with Enter (1-based), or 0.
int browse(int w, pf::PrinterRecord& record) {
    // The stored index counts from 0 and the table's records from 1.
    int n = utility.current_printer + 1;
    long got = pf::table_read_record(n, record);
    if (got == pf::pf_tbl_cannot_open) {
        windows::message_box(pf::printer_files_message(pf::pf_tbl_cannot_find).c_str());
        return 0;
    }
    // A successful read returns the full record size; a shorter count or another negative result
    // gets the read error message.
    if (got != static_cast<long>(pf::record_size)) {
        windows::message_box(pf::printer_files_message(pf::pf_tbl_read_error).c_str());
        return 0;
    }
    // Reads into a separate record, so n and the shown record change together and only after a
    // full read. At printer 1 a step of -1 gives 0 and is refused without reading; behind the last
    // printer the read fails, and both cases sound the edge.
    auto step = [&](int by) {
        pf::PrinterRecord next;
        if (n + by >= 1 && pf::table_read_record(n + by, next) == static_cast<long>(pf::record_size)) {
            n += by;
            record = next;
        } else {
            windows::sound_edge();
        }
    };
    for (;;) {
        windows::help_line(browse_help);
        record_show(w, record);
        int scan = 0;
        int ascii = windows::read_key(scan);
        if (ascii == windows::key::esc) return 0;
        if (ascii == windows::key::enter) return n;
        // An ascii value of 0 marks an extended key, which is told by its scan code; other
        // characters have no meaning here.
        if (ascii != 0) {
            windows::sound_wrong_key();
        } else if (scan == platform::scan::page_down) {
            step(1);
        } else if (scan == platform::scan::page_up) {
            step(-1);
        } else if (scan == alt_s_scan) {
            int second_scan = 0;
            int second = windows::read_key(second_scan);
            // The second key may be the letter in either case or the extended key with c_scan.
            // Anything else cancels the pair, and the record is drawn again.
            if (second != 'C' && second != 'c' && !(second == 0 && second_scan == c_scan)) {
                windows::sound_wrong_key();
                continue;
            }
            show_credits();
            // Closing the credits also moves to the next printer, just as PgDn does, including the
            // edge sound at the last one.
            step(1);
        } else {
            windows::sound_wrong_key();  // F1 and every other key
        }
    }
}

}  // namespace

// The order must match FeaturesField, because the links are indexes into this table. Links need
// not be mutual: right from attribute 3 goes to portrait FINAL, but left from there goes to
// attribute 2. Up from attribute 1 wraps to Cancel.
const Field features_fields[features_field_count] = {
    attribute("Attribute 1", 1, cancel, attribute_2, sideways_draft, portrait_draft),
    attribute("Attribute 2", 2, attribute_1, attribute_3, sideways_final, portrait_final),
    attribute("Attribute 3", 3, attribute_2, attribute_4, sideways_final, portrait_final),
    attribute("Attribute 4", 4, attribute_3, attribute_5, lpi_6, cpi_10),
    attribute("Attribute 5", 5, attribute_4, attribute_6, lpi_6, cpi_10),
    attribute("Attribute 6", 6, attribute_5, attribute_7, lpi_8, cpi_12),
    attribute("Attribute 7", 7, attribute_6, attribute_8, copies, cpi_15),
    attribute("Attribute 8", 8, attribute_7, portrait_draft, cancel, cpi_17),
    feature("Portrait FINAL", pf::feature_portrait_final, 12, 47, portrait_draft, cpi_10, attribute_2, sideways_final, cpi_10),
    feature("Sideways FINAL", pf::feature_sideways_final, 12, 68, sideways_draft, lpi_6, portrait_final, attribute_2, cpi_10),
    feature("Portrait DRAFT", pf::feature_portrait_draft, 11, 47, attribute_8, portrait_final, attribute_1, sideways_draft, lpi_6),
    feature("Sideways DRAFT", pf::feature_sideways_draft, 11, 68, cpi_17, sideways_final, portrait_draft, attribute_1, lpi_6),
    feature("CPI 10", pf::feature_cpi_10, 15, 43, portrait_final, cpi_12, attribute_5, lpi_6, portrait_draft),
    feature("CPI 12", pf::feature_cpi_12, 16, 43, cpi_10, cpi_15, attribute_6, lpi_8, portrait_draft),
    feature("CPI 15", pf::feature_cpi_15, 17, 43, cpi_12, cpi_17, attribute_7, copies, portrait_draft),
    feature("CPI 17", pf::feature_cpi_17, 18, 43, cpi_15, sideways_draft, attribute_8, cancel, portrait_draft),
    feature("LPI 6", pf::feature_lpi_6, 15, 64, sideways_final, lpi_8, cpi_10, attribute_5, attribute_1),
    feature("LPI 8", pf::feature_lpi_8, 16, 64, lpi_6, copies, cpi_12, attribute_6, attribute_1),
    feature("Copies", pf::feature_copies, 17, 64, lpi_8, cancel, cpi_15, attribute_7, attribute_1),
    feature("Cancel", pf::feature_cancel, 18, 64, copies, attribute_1, cpi_17, attribute_8, attribute_1),
};

const Layout features_layout{texts, boxes, rules, cells};

int features_screen() {
    int w = main_window();
    if (w < 0) return 0;
    win_colour(w, 1, 0, 10);
    win_use_role(w, 1);
    layout_draw(w, features_layout);

    pf::PrinterRecord record;
    int n = browse(w, record);
    if (n == 0) return 0;
    // The choice is kept before editing starts, so it stays current even when the changes are not
    // saved. Leaving browse with Esc keeps the former printer, however far the user paged.
    utility.current_printer = n - 1;

    // Editing works on this byte copy. The lambda holds it by reference and decodes it when
    // called, so it writes the edited bytes and not those from before the edit.
    std::vector<uint8_t> bytes = pf::record_bytes(record);
    field_edit_and_save(features_fields, bytes, attribute_1, " Save this printer table ? <Y/N> : ",
                        [&] { return pf::table_write_record(n, pf::record_decode(bytes.data()), utility.backup); });
    return 0;
}

}  // namespace drivers_utility
