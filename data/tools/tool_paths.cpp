/*
 * Converts through the platform's path mapping; dos is left untouched when that fails.
 */
#include "data/tools/tool_paths.h"

#include "platform/dos_path.h"

namespace tools {

bool dos_path_of(const std::string& host, std::string& dos) {
    auto mapped = platform::user_path_to_dos(host);
    if (!mapped) return false;
    dos = *mapped;
    return true;
}

}  // namespace tools
