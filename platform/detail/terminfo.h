// The terminfo database, read through the ncurses library's terminfo calls. Only
// terminal_description.cpp uses it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::detail {

// The capabilities of one terminfo entry that were asked for, as the entry gives them (padding
// included); a capability the entry lacks is absent.
struct TerminfoEntry {
    std::map<std::string, std::string> strings;
    std::map<std::string, int> numbers;
    std::vector<std::string> flags;  // the boolean capabilities that are set
};

// Reads the named capabilities of the entry for a terminal type; false when the database has no
// such entry (or no database is found).
bool terminfo_read(const std::string& type, const std::vector<const char*>& string_names,
                   const std::vector<const char*>& number_names, const std::vector<const char*>& flag_names,
                   TerminfoEntry& entry);

// A parameterised capability with its parameters put in (tiparm); "" when it cannot be expanded.
std::string terminfo_expand(const std::string& capability, int p1, int p2 = 0);

}  // namespace platform::detail
