// Text helpers.
#include <string>

#include "common/text.h"
#include "platform/dos_case.h"
#include "platform/dos_path.h"

namespace common {

// Trims, pads, overlays and checks short texts such as file names and directory paths. Trimming is
// the base of the upper-casing, name and path functions; it removes blanks only, not tabs, and
// turns an all-blank text into an empty one. Its mode is read as two bits, so 3 does both ends.
// The functions that take a text by reference change the caller's own string.
std::string& trim(std::string& text, int mode) {
    if (mode & 2) {
        std::size_t end = text.find_last_not_of(' ');
        text.erase(end == std::string::npos ? 0 : end + 1);
    }
    if (mode & 1) {
        std::size_t start = text.find_first_not_of(' ');
        text.erase(0, start == std::string::npos ? text.size() : start);
    }
    return text;
}

void overlay_text(std::string& destination, const std::string& source) {
    // The shorter length decides: "AB" over "12345" gives "AB345", and a longer source is cut.
    std::size_t n = source.size() < destination.size() ? source.size() : destination.size();
    destination.replace(0, n, source, 0, n);
}

// A negative count gives an empty text; converted unchecked to an unsigned size, it would become
// enormous.
std::string blank_fill(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }

std::string text_with_name(std::string text, const std::string& name) {
    const std::size_t at = text.find('[');
    if (at == std::string::npos) return text;
    std::string padded = blank_fill(8);
    overlay_text(padded, name);
    return text.replace(at, 8, padded);
}

std::string char_fill(char character, int n) {
    return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, character);
}

void replace_char(std::string& text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
}

void newlines_to_blanks(std::string& text) { replace_char(text, '\n', ' '); }

bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string copy_upper_trim(const std::string& source) {
    std::string out = platform::dos_upper(source);
    return trim(out, 3);
}

bool name_is_valid(const std::string& text) {
    std::string name = text.substr(0, 80);
    trim(name, 3);
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // The comparison with 32 is unsigned because characters from 128 up can be negative as
        // char and would pass for control characters.
        if (u < 32 || c == ' ' || c == '/' || c == '\\' || c == '|' || c == '+' || c == '(' || c == ')' || c == ':')
            return false;
    }
    // An empty name would make a file of the extension alone; a device name would open the
    // device instead of a file.
    return !name.empty() && !platform::is_device_name(name);
}

std::string& dir_slash(std::string& path, bool add) {
    trim(path, 3);
    // back() needs a character, and an empty path given a backslash would turn into the root.
    if (path.empty()) return path;
    if (add) {
        if (path.back() != '\\') path.push_back('\\');
    } else if (path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

}  // namespace common
