/*
 * Writes, commits and closes a scratch file, and renames it only if all three succeeded.
 */
#include "suite/setup/replace_write.h"

#include "platform/dos_file.h"

namespace setup {

int replace_write(const std::string& name, const std::string& scratch, const void* bytes, std::size_t n) {
    int handle = platform::file_create(scratch);
    if (handle < 0) return -1;
    bool ok = n == 0 || platform::file_write(handle, bytes, n) == static_cast<long>(n);
    // The call stands before "&& ok" so that it runs even after a failed write.
    ok = platform::file_commit(handle) == 0 && ok;
    ok = platform::file_close(handle) == 0 && ok;
    if (ok && platform::file_replace(scratch, name) == 0) return 0;
    platform::file_delete(scratch);
    return -1;
}

}  // namespace setup
