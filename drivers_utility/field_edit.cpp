/*
 * Moves a highlight over a table of fields and edits the record bytes behind them in place.
 * field_edit reads the keys and hands Enter to enter_on, which chooses a prompt, a toggle or a bit
 * list by the field's type. Answered edits go straight into the caller's span, so declining to
 * save does not bring the old bytes back. field_edit_and_save repeats that loop around the save
 * question. The number and name prompts hand over their text in the shared windows::input_buffer,
 * which is read right after the prompt.
 */
#include "drivers_utility/field_edit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "drivers_utility/ask_yes_no.h"
#include "drivers_utility/bit_list.h"
#include "drivers_utility/serial_settings.h"
#include "drivers_utility/utility_state.h"
#include "platform/bytes.h"
#include "platform/keyboard.h"
#include "printer_files/results.h"
#include "windows/keys.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

const char field_edit_help[] =
    "To Move:Use Cursor Keys                [Enter]:Edit                 [Esc]:Exit";

namespace {

constexpr int highlight_role = 5;
constexpr int normal_role = 1;
constexpr uint8_t alt_c_scan = 46;

// length limits how many characters can be typed, and so how large a number can get.
struct NumberPrompt {
    const char* text;
    int length;
};

// The prompt of a number field, nullptr for the other types.
const NumberPrompt* number_prompt(FieldType type) {
    static const NumberPrompt word{" Type in new value (0 - 32727) : ", 5};
    static const NumberPrompt n99{" Type in new value  (0 - 99) : ", 2};
    static const NumberPrompt n255{" Type in new value (0 - 255) : ", 3};
    static const NumberPrompt n9999{" Type in new value  (0 - 9999) : ", 4};
    // The nullptr result also serves as the test for "not a number field" in enter_on and
    // field_value_text.
    switch (type) {
    case field_word: return &word;
    case field_number_99: return &n99;
    case field_number_255: return &n255;
    case field_number_9999: return &n9999;
    default: return nullptr;
    }
}

// The typed number as a 16-bit value: digits after an optional "-", up to the first other
// character; anything above 16 bits wraps modulo 65,536.
uint16_t number_of(const char* text) {
    // Text without digits gives 0, and "-5" becomes 65,531, which the signed reading in
    // number_edit and field_value_text turns back into -5.
    long value = std::strtol(text, nullptr, 10);
    return static_cast<uint16_t>(static_cast<unsigned long>(value));
}

// Asks for the number at place with its current value as the starting text. True when answered;
// the field shown (if any) then shows the typed text, else the old one.
bool number_edit(const Field* shown, const NumberPrompt& prompt, std::span<uint8_t> record,
                 int place) {
    const std::string old = std::to_string(static_cast<int16_t>(record_word(record, place)));
    bool answered = windows::prompt_input(windows::status_window(), prompt.text, nullptr,
                                          windows::number_chars, prompt.length, old.c_str()) != 0;
    // The word changes only on an answered prompt. shown is nullptr for the printer type, which
    // has no place on the screen.
    if (answered) record_set_word(record, place, number_of(windows::input_buffer));
    if (shown != nullptr) field_write(*shown, answered ? std::string(windows::input_buffer) : old);
    return answered;
}

void text_edit(const Field& f, std::span<uint8_t> record) {
    const int chars = f.length - 1;
    if (windows::prompt_input(windows::status_window(), " Type Attribute Name : ", nullptr,
                              windows::name_chars, chars, "") != 0) {
        uint8_t* text = record.data() + f.place;
        // Blanks first, so that a shorter name leaves no tail of the old one: "ABC" in a 16-byte
        // field gives ABC, 12 blanks and the untouched last byte. No terminating zero is written.
        std::fill(text, text + chars, uint8_t{' '});
        std::size_t typed = std::min(std::strlen(windows::input_buffer), static_cast<std::size_t>(chars));
        std::memcpy(text, windows::input_buffer, typed);
    }
    // Runs after an unanswered prompt too, and then redraws the old name.
    field_show(f, record);
}

void enter_on(const Field& f, std::span<uint8_t> record) {
    if (const NumberPrompt* prompt = number_prompt(f.type)) {
        number_edit(&f, *prompt, record, f.place);
    } else if (f.type == field_text) {
        text_edit(f, record);
    } else if (int serial = serial_field_of(f.type); serial != 0) {
        uint8_t settings = record[static_cast<std::size_t>(f.place)];
        // A change made here clears the high byte of the word.
        if (serial_ask(serial, settings, f)) record_set_word(record, f.place, settings);
    } else if (f.type == field_feature_bit) {
        // The exclusive or flips the one bit and keeps the other 15: with bit 2, the word 5
        // becomes 1, and the next Enter makes it 5 again.
        record_set_word(record, f.place,
                        static_cast<uint16_t>(record_word(record, f.place) ^ (1u << f.bit)));
        field_show(f, record);
    } else {
        // The list works on a local copy, which is stored back whether or not anything in it
        // changed.
        uint16_t word = record_word(record, f.place);
        bit_list(bit_list_of(f.type), word, f);
        record_set_word(record, f.place, word);
    }
}

}  // namespace

uint16_t record_word(std::span<const uint8_t> record, int place) {
    // Both bytes must lie inside the record, so place may be at most its size less 2; subspan does
    // not check this.
    return platform::read_le16(record.subspan(static_cast<std::size_t>(place), 2).data());
}

void record_set_word(std::span<uint8_t> record, int place, uint16_t value) {
    platform::write_le16(record.subspan(static_cast<std::size_t>(place), 2).data(), value);
}

std::string field_value_text(const Field& f, std::span<const uint8_t> record) {
    // Number fields are shown signed, like the starting text of their prompt; the attribute words
    // that reach the default case below are shown unsigned.
    if (number_prompt(f.type) != nullptr)
        return std::to_string(static_cast<int16_t>(record_word(record, f.place)));
    if (int serial = serial_field_of(f.type); serial != 0)
        return serial_field_text(serial, record[static_cast<std::size_t>(f.place)], f);
    switch (f.type) {
    case field_text: {
        std::string text;
        for (int i = 0; i < f.length; ++i) {
            uint8_t b = record[static_cast<std::size_t>(f.place + i)];
            // A zero byte becomes a blank, so the text keeps its full length and the bytes after
            // the zero still show.
            text.push_back(b == 0 ? ' ' : static_cast<char>(b));
        }
        return text;
    }
    // The blank after NO gives both answers the same three cells.
    case field_feature_bit: return (record_word(record, f.place) >> f.bit) & 1u ? "YES" : "NO ";
    default: return std::to_string(record_word(record, f.place));
    }
}

void field_write(const Field& f, const std::string& text) {
    int w = main_window();
    // The highlight starts one column before the value, which leaves width - 1 cells: width 10 at
    // column 20 highlights 19-28 and blanks 20-28. The max keeps a width of 0 from turning into a
    // huge string length.
    const std::string blanks(static_cast<std::size_t>(std::max(f.width - 1, 0)), ' ');
    win_write(w, win_write_at | win_write_raw, 0, 0, f.row, f.column, blanks.c_str());
    win_write(w, win_write_at | win_write_raw, 0, static_cast<int>(text.size()), f.row, f.column,
              text.c_str());
}

void field_show(const Field& f, std::span<const uint8_t> record) {
    field_write(f, field_value_text(f, record));
}

void field_highlight(const Field& f, bool on) {
    int w = main_window();
    win_goto(w, f.row, f.column - 1);
    win_fill(w, 0, on ? highlight_role : normal_role, f.width, win_area_to_row_end);
}

FieldEditResult field_edit(std::span<const Field> fields, std::span<uint8_t> record, int start,
                           int printer_type_place) {
    FieldEditResult result;
    // An empty table must leave here: the clamp below would get an upper bound of -1, below its
    // lower one.
    if (fields.empty()) return result;
    // A start outside the table goes to the nearest end, so 25 in a table of 20 fields starts on
    // field 19.
    int current = std::clamp(start, 0, static_cast<int>(fields.size()) - 1);
    win_cursor_type(main_window(), win_cursor_underline);
    windows::help_line(field_edit_help);
    field_highlight(fields[static_cast<std::size_t>(current)], true);

    for (;;) {
        int scan = 0;
        int ascii = windows::read_key(scan);
        if (ascii == windows::key::esc) break;
        windows::sound_key_click();

        const Field& f = fields[static_cast<std::size_t>(current)];
        // Stays -1 for keys that do not move the highlight.
        int next = -1;
        // Tab counts both as a character and as a bare scan code; the two follow the same
        // neighbour.
        if (ascii == windows::key::tab || (ascii == 0 && scan == platform::scan::tab)) {
            next = f.tab;
        } else if (ascii == 0 && scan == platform::scan::up) {
            next = f.up;
        } else if (ascii == 0 && scan == platform::scan::down) {
            next = f.down;
        } else if (ascii == 0 && scan == platform::scan::left) {
            next = f.left;
        } else if (ascii == 0 && scan == platform::scan::right) {
            next = f.right;
        } else if (ascii == windows::key::enter) {
            // Set before the prompt runs, so a prompt left without an answer still leads to the
            // save question.
            result.edited = true;
            enter_on(f, record);
            // Editing rewrites the field's cells and uses the status line, so the help and the
            // highlight are put back.
            windows::help_line(field_edit_help);
            field_highlight(f, true);
        } else if (ascii == 0 && scan == alt_c_scan && printer_type_place >= 0) {
            result.edited = true;
            static const NumberPrompt printer_type{" Type in Printer Type (0 - 99) : ", 2};
            number_edit(nullptr, printer_type, record, printer_type_place);
            windows::help_line(field_edit_help);
            field_highlight(f, true);
        } else if (ascii >= 128) {
            windows::sound_wrong_key();
        }
        // A neighbour outside the table means no move that way. This check also keeps current a
        // valid index for the next round.
        if (next >= 0 && next < static_cast<int>(fields.size())) {
            // The old field must lose its highlight before current changes, or two fields would
            // stay lit.
            field_highlight(f, false);
            current = next;
            field_highlight(fields[static_cast<std::size_t>(current)], true);
        }
    }
    result.last = current;
    return result;
}

void field_edit_and_save(std::span<const Field> fields, std::span<uint8_t> record, int start,
                         const char* question, const std::function<int()>& save,
                         int printer_type_place) {
    if (fields.empty()) return;
    bool edited = false;
    int field = start;
    for (;;) {
        FieldEditResult r = field_edit(fields, record, field, printer_type_place);
        // Keeps the place, so that Esc at the question resumes on the same field.
        field = r.last;
        // Edits add up over the rounds: after Esc at the question, a second round without edits
        // still asks again.
        edited = edited || r.edited;
        if (!edited) break;
        int answer = ask_yes_no(question);
        if (answer == windows::key::esc) continue;
        if (answer == 'Y') {
            int rc = save();
            // A failed save shows its message and the editing ends all the same; the edits then
            // remain only in the record.
            if (rc != 0) windows::message_box(printer_files::printer_files_message(rc).c_str());
        }
        break;
    }
    field_highlight(fields[static_cast<std::size_t>(field)], false);
}

}  // namespace drivers_utility
