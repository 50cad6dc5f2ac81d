// Host paths given to the build tools, as DOS paths for the platform's file calls.
#pragma once

#include <string>

namespace tools {

// The DOS form of a host path (absolute, or relative to the current directory); false when an
// absolute path lies on no drive. The drive table must be set up (drives_configure).
bool dos_path_of(const std::string& host, std::string& dos);

}  // namespace tools
