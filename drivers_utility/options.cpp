/*
 * Turns the leading option arguments into flags and a count, stopping at the first argument that
 * is empty or no option.
 */
#include "drivers_utility/options.h"

namespace drivers_utility {

Options options_parse(const std::vector<std::string>& args) {
    Options o;
    o.show_raw_features = !args.empty();
    for (const std::string& arg : args) {
        if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) break;
        for (std::size_t i = 1; i < arg.size(); ++i) {
            char c = arg[i];
            if (c == '=' || c == '-' || c == '/') {
                // "--d" counts one D; in "--=" the "=" is itself taken as the letter and is
                // illegal.
                if (++i == arg.size()) break;
                c = arg[i];
            }
            if (c == 'D' || c == 'd') {
                ++o.debug_requests;
            } else {
                o.illegal = c;
                return o;
            }
        }
    }
    return o;
}

}  // namespace drivers_utility
