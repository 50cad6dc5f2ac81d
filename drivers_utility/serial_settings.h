// The serial settings byte of the Change Printer Driver Screen (the PC serial-port initialisation
// layout: bits 5-7 baud rate, 3-4 parity, 2 stop bits, 0-1 data bits): its four prompts and the
// texts its fields show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "drivers_utility/field_edit.h"

namespace drivers_utility {

// The four serial fields.
enum SerialField : int { serial_baud = 1, serial_parity = 2, serial_stop_bits = 3, serial_data_bits = 4 };

// The serial field a field type stands for, 0 for the other types.
int serial_field_of(FieldType type);

// The text of the field's value: "9600" ... "300", "NONE", "ODD", "EVEN", "1", "2", "7" or "8";
// a bit pattern without a text shows "9600".
const char* serial_value_text(int field, uint8_t settings);
// The value text as the field shows it: cut to the field's value cells (width - 1), so that the
// text of a pattern without its own ("9600" in the two cells of the data bits) never covers the
// field's frame.
std::string serial_field_text(int field, uint8_t settings, const Field& where);

// The byte after answer n (1-based) to the field's prompt; nothing for an answer out of range.
std::optional<uint8_t> serial_apply(int field, uint8_t settings, int answer);

// Asks for a new value in the status line (one character of the number set) and shows the field
// again. True for a valid answer (settings then holds the new bits).
bool serial_ask(int field, uint8_t& settings, const Field& where);

// Writes the field's value text in its place on the screen.
void serial_show(int field, uint8_t settings, const Field& where);

}  // namespace drivers_utility
