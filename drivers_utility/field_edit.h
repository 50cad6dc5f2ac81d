// The field editor of the features and Change Printer Driver screens: a table of fields over the
// bytes of the record being edited, moved through by each field's five neighbours.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace drivers_utility {

// What a field holds and what Enter does on it.
enum FieldType : int {
    field_baud = 1,               // serial settings byte, baud bits: the baud rate prompt
    field_word = 2,               // signed word, prompt 0 - 32727, 5 characters
    field_text = 3,               // text of length bytes; the last byte is never changed
    field_letter_quality = 4,     // word of attribute bits: the " Letter Quality Off" list
    field_special_controls = 5,   // word of control bits: the "  Special Controls  " list
    field_reposition = 6,         // word of attribute bits: the "  Reposition These  " list
    field_feature_bit = 7,        // one bit of the features word: toggled
    field_parity = 10,            // serial settings byte, parity bits
    field_stop_bits = 11,         // serial settings byte, stop bit
    field_data_bits = 12,         // serial settings byte, data bits
    field_number_99 = 13,         // word, prompt 0 - 99, 2 characters
    field_number_255 = 14,        // word, prompt 0 - 255, 3 characters
    field_number_9999 = 15,       // word, prompt 0 - 9999, 4 characters
};

// One field of a screen. Neighbours are indices into the same table. The value is written at
// (row, column) of the main window; the highlight starts one column to its left and covers width.
struct Field {
    const char* name;
    FieldType type;
    int length;  // bytes in the record
    int place;   // byte offset in the record
    int bit;     // field_feature_bit: the bit of the word at place
    int row, column, width;
    int up, down, left, right, tab;
};

struct FieldEditResult {
    int last = 0;         // the field the cursor stood on last
    bool edited = false;  // Enter was pressed on a field (or Alt+C), changed or not
};

// Runs the editor on the main window from field start until Esc. With printer_type_place >= 0,
// Alt+C asks for the printer type and stores it in the word at that place. The highlight stays on
// the last field.
FieldEditResult field_edit(std::span<const Field> fields, std::span<uint8_t> record, int start,
                           int printer_type_place = -1);

// A screen's editing to its end: field_edit from start and, once anything was edited, the save
// question. Esc at the question goes back to the editor on the last field (the edits so far kept),
// Y runs save (a printer file result; its message is shown when it fails), N leaves the files.
// The highlight is removed at the end.
void field_edit_and_save(std::span<const Field> fields, std::span<uint8_t> record, int start,
                         const char* question, const std::function<int()>& save,
                         int printer_type_place = -1);

// The text a field shows for the record's value.
std::string field_value_text(const Field& field, std::span<const uint8_t> record);
// Blanks the field's value (width - 1 cells from its column) and writes its text there.
void field_show(const Field& field, std::span<const uint8_t> record);
// Writes text in the field's place after blanking it.
void field_write(const Field& field, const std::string& text);
// The highlight over the field (role 5), or its removal (role 1).
void field_highlight(const Field& field, bool on);

// Little-endian words of the record.
uint16_t record_word(std::span<const uint8_t> record, int place);
void record_set_word(std::span<uint8_t> record, int place, uint16_t value);

extern const char field_edit_help[];

}  // namespace drivers_utility
