/*
 * Translates between the packed serial settings byte and the four fields that show it. One
 * SerialBits record describes each field, and showing, changing and prompting all fetch it through
 * serial_bits, so they share the same masks. serial_ask runs the whole path: the prompt,
 * serial_apply on the answer, then serial_show with the resulting byte.
 */
#include "drivers_utility/serial_settings.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "windows/prompt.h"
#include "windows/slots.h"

namespace drivers_utility {

namespace {

const char* const value_texts[] = {"9600", "4800", "2400", "1200", "300", "NONE",
                                   "ODD",  "EVEN", "1",    "2",    "7",   "8"};

// bits and texts run in parallel, in the order of the numbers in the prompt, so the three have to
// change together. Baud answer 3 gives bits[2] = 0xA0 and texts[2] = 2, which is "2400".
struct SerialBits {
    const char* prompt;
    uint8_t mask;               // the field's bits in the byte
    std::array<int, 5> bits;    // answer n -> bits[n - 1]; -1 past the last answer
    std::array<int, 5> texts;   // the value index of bits[n - 1]
};

const SerialBits& serial_bits(int field) {
    static const SerialBits baud{
        " [Enter]: Baud Rate  1:9600   2:4800  3:2400  4:1200  5:300  : ", 0xE0,
        {0xE0, 0xC0, 0xA0, 0x80, 0x40}, {0, 1, 2, 3, 4}};
    static const SerialBits parity{" [Enter]: Parity  1:None   2:Odd   3:Even   : ", 0x18,
                                   {0x00, 0x08, 0x18, -1, -1}, {5, 6, 7, -1, -1}};
    static const SerialBits stop{" [Enter]: Stopbits  1  or  2   : ", 0x04,
                                 {0x00, 0x04, -1, -1, -1}, {8, 9, -1, -1, -1}};
    static const SerialBits data{" [Enter]: Databits  1:7 bits   2:8 bits   : ", 0x03,
                                 {0x02, 0x03, -1, -1, -1}, {10, 11, -1, -1, -1}};
    switch (field) {
    case serial_parity: return parity;
    case serial_stop_bits: return stop;
    case serial_data_bits: return data;
    default: return baud;
    }
}

}  // namespace

int serial_field_of(FieldType type) {
    switch (type) {
    case field_baud: return serial_baud;
    case field_parity: return serial_parity;
    case field_stop_bits: return serial_stop_bits;
    case field_data_bits: return serial_data_bits;
    // A caller has to test for 0 before going on, since serial_bits would take it for the baud
    // rate.
    default: return 0;
    }
}

const char* serial_value_text(int field, uint8_t settings) {
    const SerialBits& s = serial_bits(field);
    for (std::size_t i = 0; i < s.bits.size(); ++i)
        if (s.bits[i] >= 0 && (settings & s.mask) == s.bits[i]) return value_texts[s.texts[i]];
    return value_texts[0];
}

std::string serial_field_text(int field, uint8_t settings, const Field& where) {
    std::string text = serial_value_text(field, settings);
    // The max comes before the cast because a negative width would turn into a huge unsigned
    // length. A width of 3 leaves two characters, so "9600" becomes "96".
    text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(where.width - 1, 0))));
    return text;
}

std::optional<uint8_t> serial_apply(int field, uint8_t settings, int answer) {
    const SerialBits& s = serial_bits(field);
    if (answer < 1 || answer > static_cast<int>(s.bits.size())) return std::nullopt;
    int bits = s.bits[static_cast<std::size_t>(answer - 1)];
    if (bits < 0) return std::nullopt;
    // Only the field's own bits are replaced: 0xE3 with parity answer 3 becomes (0xE3 & 0xE7) |
    // 0x18 = 0xFB.
    return static_cast<uint8_t>((settings & ~s.mask) | bits);
}

bool serial_ask(int field, uint8_t& settings, const Field& where) {
    windows::input_buffer_clear();
    // Stays empty when the prompt returns 0 or serial_apply refuses the answer, as it does the 0
    // that atoi makes of an empty buffer. settings then keeps its value, and the field is drawn
    // again all the same.
    std::optional<uint8_t> changed;
    if (windows::prompt_input(windows::status_window(), serial_bits(field).prompt, nullptr,
                              windows::number_chars, 1, "") != 0)
        changed = serial_apply(field, settings, std::atoi(windows::input_buffer));
    if (changed) settings = *changed;
    serial_show(field, settings, where);
    return changed.has_value();
}

void serial_show(int field, uint8_t settings, const Field& where) {
    field_write(where, serial_field_text(field, settings, where));
}

}  // namespace drivers_utility
