// The one-line input field.
//
// Mask characters: "9" digits, "A" any key (letters upper-cased), "a" codes 32 to 176, "B" and "b"
// as "A" and "a" with the field drawn without its blank margin, anything else a fixed character.
// "%<count><character>" at the start of a mask stands for count copies of the character.
#pragma once

#include <initializer_list>
#include <string>

namespace screen {

// Edits the field at (row, column). value holds the field text in and out; unless the ending key
// is Esc it receives the whole field text (fixed characters included). exit_keys ends with a
// negative value. Negative attributes take roles 5 (editing) and 4 (done); a negative help topic
// means none. Returns the key that ended the field.
int edit_field(int row, int column, std::string& value, const std::string& mask, const int* exit_keys,
               int edit_attribute, int done_attribute, int help_topic);
// The same with the exit keys as a list (no terminator needed).
int edit_field(int row, int column, std::string& value, const std::string& mask,
               std::initializer_list<int> exit_keys, int edit_attribute, int done_attribute,
               int help_topic);
// As edit_field, but value receives the field text whatever key ended it, Esc included: for a
// screen where Esc ends the editing and keeps what was typed.
int edit_field_kept(int row, int column, std::string& value, const std::string& mask,
                    std::initializer_list<int> exit_keys, int edit_attribute, int done_attribute, int help_topic);

// The expanded mask (the "%" repeat resolved), as edit_field lays the field out.
std::string field_expand_mask(const std::string& mask);

}  // namespace screen
