// Rewrites a whole file through a scratch file in the same directory renamed over the old name.
#pragma once

#include <cstddef>
#include <string>

namespace setup {

// Writes the bytes to scratch, forces them to disk and renames scratch over name. 0, or -1 with
// the scratch file removed and name as it was.
int replace_write(const std::string& name, const std::string& scratch, const void* bytes, std::size_t n);

}  // namespace setup
