// The terminfo database through ncurses: setupterm, tigetstr, tigetnum, tigetflag and tiparm. Kept
// apart because <term.h> defines a macro for every capability name.
#include <curses.h>
#include <term.h>

#include "platform/detail/terminfo.h"

namespace platform::detail {

bool terminfo_read(const std::string& type, const std::vector<const char*>& string_names,
                   const std::vector<const char*>& number_names, const std::vector<const char*>& flag_names,
                   TerminfoEntry& entry) {
    int status = 0;
    TERMINAL* saved = cur_term;
    // Output fd -1: only the entry is read, no terminal is set up.
    if (setupterm(type.c_str(), -1, &status) != OK || status != 1) {
        set_curterm(saved);
        return false;
    }
    for (const char* name : string_names) {
        const char* value = tigetstr(name);
        if (value != nullptr && value != reinterpret_cast<char*>(-1)) entry.strings[name] = value;
    }
    for (const char* name : number_names) {
        const int value = tigetnum(name);
        if (value >= 0) entry.numbers[name] = value;
    }
    for (const char* name : flag_names) {
        if (tigetflag(name) > 0) entry.flags.emplace_back(name);
    }
    TERMINAL* read = set_curterm(saved);
    del_curterm(read);
    return true;
}

std::string terminfo_expand(const std::string& capability, int p1, int p2) {
    if (capability.empty()) return {};
    const char* value = tiparm(capability.c_str(), p1, p2);
    return value ? std::string(value) : std::string();
}

}  // namespace platform::detail
