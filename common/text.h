// Text helpers.
#pragma once

#include <string>

namespace common {

// Removes blanks: mode 1 at the start, 2 at the end, 3 at both ends.
std::string& trim(std::string& text, int mode);
// Copies the source over the destination's first characters, keeping the destination's length.
void overlay_text(std::string& destination, const std::string& source);
// n blanks.
std::string blank_fill(int n);
// The text with the name, blank-padded or cut to 8 characters, over the 8 characters that begin
// at its "[" (a message's "'[1234567'"); the text as it is without a "[".
std::string text_with_name(std::string text, const std::string& name);
// n copies of the character.
std::string char_fill(char character, int n);
void replace_char(std::string& text, char from, char to);
void newlines_to_blanks(std::string& text);
// True when the text is empty or all blanks.
bool is_blank(const std::string& text);
// The source upper-cased and trimmed at both ends.
std::string copy_upper_trim(const std::string& source);
// After trimming: false when the name is empty, holds a blank, / \ | + ( ) :, a control character,
// or is a device name; else true.
bool name_is_valid(const std::string& text);
// Trims the path; then add true appends a backslash unless it ends in one, add false removes a
// final backslash. An empty path stays empty.
std::string& dir_slash(std::string& path, bool add);
// Name against a DOS-style pattern ("*" and "?", letter case ignored); false when either is 50
// characters or longer.
bool wildcard_match(const std::string& name, const std::string& pattern);

}  // namespace common
