// Upper case as DOS applies it to names, answers and typed letters: only 'a' to 'z' change; every
// other byte, the code page's accented letters included, stays as it is.
#pragma once

#include <string>

namespace platform {

constexpr char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string dos_upper(std::string s) {
    for (char& c : s) c = dos_upper(c);
    return s;
}

}  // namespace platform
