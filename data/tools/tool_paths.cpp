/*
 * Sends absolute host paths through the platform's drive mapping; relative ones only swap their
 * slashes, so a/b.txt becomes a\b.txt.
 */
#include "data/tools/tool_paths.h"

#include "platform/dos_path.h"

namespace tools {

bool dos_path_of(const std::string& host, std::string& dos) {
    if (!host.empty() && host[0] == '/') {
        auto mapped = platform::host_to_dos_path(host);
        if (!mapped) return false;
        dos = *mapped;
        return true;
    }
    dos = host;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return true;
}

}  // namespace tools
