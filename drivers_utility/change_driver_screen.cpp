/*
 * Lets the user pick a printer, then shows and edits the head of its controls section as a form.
 * Constant tables describe the form: texts, boxes and rules make up the still background, and the
 * field table ties each entry place to a word of the encoded head and to its neighbours for cursor
 * moves. The screen function opens the section, encodes its head into a byte buffer, draws
 * background and values, and passes the buffer to the field editor. On saving, the buffer is
 * decoded again and written through the slot that was opened.
 */
#include "drivers_utility/change_driver_screen.h"

#include <array>

#include "drivers_utility/printer_select.h"
#include "drivers_utility/utility_state.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {

namespace pf = printer_files;

// word counts 16-bit words from the start of the head, and the field stores it as a byte offset:
// word 6 is byte 12, and word 26 is byte 52, the last two of the 54 bytes.
constexpr Field word_field(const char* name, FieldType type, int word, int row, int column,
                           int width, int up, int down, int left, int right, int tab) {
    return {name, type, 2, 2 * word, 0, row, column, width, up, down, left, right, tab};
}

// Each field sits two columns right of its opening bracket. In the WIDTH text the bracket has
// index 9, so it falls on column 2 + 9 = 11, and the field is at 13. A text that moves needs its
// fields' rows and columns in change_driver_fields moved as well.
const LayoutText texts[] = {
    {3, 2, "    Change Printer Driver Screen    "},
    {6, 2, "    Maximum Page Size Available     "},
    {7, 2, "   WIDTH [      ]   HEIGHT [      ] "},
    {9, 2, "  Exact CONDENSED CPI   [   .     ] "},
    {11, 2, "  Error TIMEOUT Delay      [     ]  "},
    {13, 2, "     Serial Port Configuration      "},
    {14, 2, "  BAUD   [      ]  STOP Bits [   ]  "},
    {15, 2, "  PARITY [      ]  DATA Bits [   ]  "},
    {17, 2, "   Special Status Bit Indicators    "},
    {18, 2, "   CONTROL   REPOSITION  LTR. QUAL. "},
    {19, 2, "  [       ]    [     ]    [     ]   "},
    {3, 41, "      Quillpad Print Methods       "},
    {4, 41, " PORTRAIT  DRAFT [   ] FINAL [   ] "},
    {5, 41, " LANDSCAPE DRAFT [   ] FINAL [   ] "},
    {7, 41, " Graphics    DRAFT HORIZ  [      ] "},
    {8, 41, " Resolution        VERT   [      ] "},
    {9, 41, " Dots Per    FINAL HORIZ  [      ] "},
    {10, 41, " Inch              VERT   [      ] "},
    {12, 41, " Portrait    TEXT  HORIZ  [      ] "},
    {13, 41, " Offset            VERT   [      ] "},
    {14, 41, "             GRAPH HORIZ  [      ] "},
    {15, 41, "                   VERT   [      ] "},
    {16, 41, " Landscape   TEXT  HORIZ  [      ] "},
    {17, 41, " Offset            VERT   [      ] "},
    {18, 41, "             GRAPH HORIZ  [      ] "},
    {19, 41, "                   VERT   [      ] "},
};
const LayoutBox boxes[] = {
    {2, 1, 4, 38, LineStyle::single},        // the screen's name
    {5, 1, 20, 38, LineStyle::double_line},  // page size, pitch, time-out, serial port, bits
    {2, 40, 20, 76, LineStyle::double_line}, // print methods, resolution, offsets
};
// A single line across the large left box, from column 1 to 38 like the box itself; the tees at
// its ends join it to the double border.
constexpr LayoutRule left_rule(int row) {
    return {row, 1, 38, line::double_single_tee_right, line::single_horizontal,
            line::double_single_tee_left};
}
const LayoutRule rules[] = {
    left_rule(8), left_rule(10), left_rule(12), left_rule(16),
    {6, 40, 76, line::double_tee_right, line::double_horizontal, line::double_tee_left},
    {11, 40, 76, line::double_single_tee_right, line::single_horizontal, line::double_single_tee_left},
    // The name box joined to the right panel.
    {3, 38, 40, line::single_tee_right, line::single_horizontal, line::double_single_tee_right},
};

}  // namespace

// The rows must keep the order of ChangeDriverField, since the five neighbour columns (up, down,
// left, right, tab) name fields by those values. A field that names itself has no neighbour on
// that side. The tab column forms a ring over the groups: WIDTH, CPI, TIMEOUT, BAUD, CONTROL,
// PORTRAIT DRAFT, Graphics DRAFT HORIZ, Portrait TEXT HORIZ and back to WIDTH. BAUD, PARITY, STOP
// Bits and DATA Bits share word 25 and differ only in type, so editing one must leave the others'
// part alone. In the offset pairs VERT has the lower word, unlike the Graphics pairs, where HORIZ
// comes first.
const Field change_driver_fields[change_driver_field_count] = {
    word_field("WIDTH", field_word, 6, 7, 13, 6, cd_landscape_graph_vert, cd_cpi_whole, cd_landscape_graph_vert, cd_height, cd_cpi_whole),
    word_field("HEIGHT", field_word, 7, 7, 31, 6, cd_width, cd_cpi_whole, cd_width, cd_portrait_draft, cd_cpi_whole),
    word_field("CPI whole part", field_number_99, 23, 9, 28, 3, cd_height, cd_timeout, cd_cpi_whole, cd_cpi_fraction, cd_timeout),
    word_field("CPI fraction", field_number_9999, 24, 9, 32, 5, cd_height, cd_timeout, cd_cpi_whole, cd_gfx_draft_horiz, cd_timeout),
    word_field("TIMEOUT", field_number_255, 26, 11, 31, 5, cd_cpi_whole, cd_baud, cd_timeout, cd_portrait_text_horiz, cd_baud),
    word_field("BAUD", field_baud, 25, 14, 13, 5, cd_timeout, cd_parity, cd_baud, cd_stop_bits, cd_control),
    word_field("PARITY", field_parity, 25, 15, 13, 6, cd_baud, cd_control, cd_parity, cd_data_bits, cd_control),
    word_field("STOP Bits", field_stop_bits, 25, 14, 33, 3, cd_timeout, cd_data_bits, cd_baud, cd_portrait_text_horiz, cd_control),
    word_field("DATA Bits", field_data_bits, 25, 15, 33, 3, cd_stop_bits, cd_letter_quality, cd_parity, cd_portrait_text_horiz, cd_control),
    word_field("CONTROL", field_special_controls, 8, 19, 6, 6, cd_parity, cd_reposition, cd_control, cd_reposition, cd_portrait_draft),
    word_field("REPOSITION", field_reposition, 9, 19, 19, 5, cd_parity, cd_letter_quality, cd_control, cd_letter_quality, cd_portrait_draft),
    word_field("LTR. QUAL.", field_letter_quality, 10, 19, 30, 5, cd_data_bits, cd_portrait_draft, cd_reposition, cd_landscape_graph_vert, cd_portrait_draft),
    word_field("PORTRAIT DRAFT", field_number_99, 11, 4, 60, 3, cd_letter_quality, cd_landscape_draft, cd_height, cd_portrait_final, cd_gfx_draft_horiz),
    word_field("LANDSCAPE DRAFT", field_number_99, 17, 5, 60, 3, cd_portrait_draft, cd_gfx_draft_horiz, cd_height, cd_landscape_final, cd_gfx_draft_horiz),
    word_field("PORTRAIT FINAL", field_number_99, 12, 4, 72, 3, cd_letter_quality, cd_landscape_final, cd_portrait_draft, cd_portrait_final, cd_gfx_draft_horiz),
    word_field("LANDSCAPE FINAL", field_number_99, 18, 5, 72, 3, cd_portrait_final, cd_gfx_draft_horiz, cd_landscape_draft, cd_landscape_final, cd_gfx_draft_horiz),
    word_field("Graphics DRAFT HORIZ", field_word, 2, 7, 69, 5, cd_landscape_draft, cd_gfx_draft_vert, cd_timeout, cd_gfx_draft_horiz, cd_portrait_text_horiz),
    word_field("Graphics DRAFT VERT", field_word, 3, 8, 69, 5, cd_gfx_draft_horiz, cd_gfx_final_horiz, cd_timeout, cd_gfx_draft_vert, cd_portrait_text_horiz),
    word_field("Graphics FINAL HORIZ", field_word, 4, 9, 69, 5, cd_gfx_draft_vert, cd_gfx_final_vert, cd_timeout, cd_gfx_final_horiz, cd_portrait_text_horiz),
    word_field("Graphics FINAL VERT", field_word, 5, 10, 69, 5, cd_gfx_final_horiz, cd_portrait_text_horiz, cd_timeout, cd_gfx_final_vert, cd_portrait_text_horiz),
    word_field("Portrait TEXT HORIZ", field_word, 14, 12, 69, 5, cd_gfx_final_vert, cd_portrait_text_vert, cd_stop_bits, cd_portrait_text_horiz, cd_width),
    word_field("Portrait TEXT VERT", field_word, 13, 13, 69, 5, cd_portrait_text_horiz, cd_portrait_graph_horiz, cd_stop_bits, cd_portrait_text_vert, cd_width),
    word_field("Portrait GRAPH HORIZ", field_word, 16, 14, 69, 5, cd_portrait_text_vert, cd_portrait_graph_vert, cd_stop_bits, cd_portrait_graph_horiz, cd_width),
    word_field("Portrait GRAPH VERT", field_word, 15, 15, 69, 5, cd_portrait_graph_horiz, cd_landscape_text_horiz, cd_stop_bits, cd_portrait_graph_vert, cd_width),
    word_field("Landscape TEXT HORIZ", field_word, 20, 16, 69, 5, cd_portrait_graph_vert, cd_landscape_text_vert, cd_stop_bits, cd_landscape_text_horiz, cd_width),
    word_field("Landscape TEXT VERT", field_word, 19, 17, 69, 5, cd_landscape_text_horiz, cd_landscape_graph_horiz, cd_stop_bits, cd_landscape_text_vert, cd_width),
    word_field("Landscape GRAPH HORIZ", field_word, 22, 18, 69, 5, cd_landscape_text_vert, cd_landscape_graph_vert, cd_stop_bits, cd_landscape_graph_horiz, cd_width),
    word_field("Landscape GRAPH VERT", field_word, 21, 19, 69, 5, cd_landscape_graph_horiz, cd_width, cd_stop_bits, cd_landscape_graph_vert, cd_width),
};

// The empty last member means that this screen has nothing beyond its texts, boxes and rules.
const Layout change_driver_layout{texts, boxes, rules, {}};

int change_driver_screen() {
    int w = main_window();
    if (w < 0) return 0;
    pf::PrinterRecord record;
    // The number chosen here also selects the section to open; 0 means no printer was chosen, and
    // the screen is never drawn.
    int n = printer_select(record);
    if (n == 0) return 0;

    pf::ControlsView view;
    int slot = pf::controls_open(n, false, view);
    // A negative slot is a result code, which is why the same variable supplies the message text.
    if (slot < 0) {
        windows::message_box(pf::printer_files_message(slot).c_str());
        return 0;
    }

    // Stays off until the background and all values are drawn. A return added between here and
    // win_update_on would leave updating off for the screens that follow.
    win_update_off();
    win_colour(w, 2, 0, 9);
    win_use_role(w, 2);
    layout_draw(w, change_driver_layout);
    // The fields work on this encoded copy, not on view.section.head, because their offsets count
    // bytes of the encoded form.
    std::array<uint8_t, pf::head_size> head{};
    pf::head_encode(view.section.head, head.data());
    for (const Field& f : change_driver_fields) field_show(f, head);
    win_update_on();

    // Editing starts at WIDTH. The writer holds head by reference and decodes it only when called,
    // so it saves the bytes as edited, not as first shown. It needs the slot from controls_open,
    // and utility.backup is also read at that moment.
    field_edit_and_save(change_driver_fields, head, cd_width, " Save these Printer Controls ? <Y/N> : ",
                        [&] { return pf::controls_write_head(slot, pf::head_decode(head.data()), utility.backup); },
                        2 * pf::head_printer_type);
    // The result is 0 on every path, whether the screen was left early or the fields were edited,
    // so a caller cannot learn from it if anything was saved.
    return 0;
}

}  // namespace drivers_utility
