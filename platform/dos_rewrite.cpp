#include "platform/dos_rewrite.h"

#include "platform/dos_file.h"

namespace platform {

bool scratch_write(const std::string& scratch, FileBytes bytes) {
    int handle = file_create(scratch);
    if (handle < 0) return false;
    // A write of 0 bytes would mean "truncate here": an empty file needs no write.
    bool ok = bytes.size == 0 || file_write(handle, bytes.data, bytes.size) == static_cast<long>(bytes.size);
    ok = file_commit(handle) == 0 && ok;
    ok = file_close(handle) == 0 && ok;
    if (!ok) file_delete(scratch);
    return ok;
}

bool scratch_replace(const std::string& scratch, const std::string& target) {
    if (file_replace(scratch, target) == 0) return true;
    file_delete(scratch);
    return false;
}

bool file_rewrite(const std::string& target, const std::string& scratch, FileBytes bytes) {
    return scratch_write(scratch, bytes) && scratch_replace(scratch, target);
}

int rewrite_files(const std::vector<FileRewrite>& files) {
    const std::size_t n = files.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (scratch_write(files[i].scratch, files[i].bytes)) continue;
        for (std::size_t j = 0; j < i; ++j) file_delete(files[j].scratch);
        return static_cast<int>(i + 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (scratch_replace(files[i].scratch, files[i].target)) continue;
        for (std::size_t j = i + 1; j < n; ++j) file_delete(files[j].scratch);
        for (std::size_t j = i; j-- > 0;) {
            const FileRewrite& f = files[j];
            if (f.old) file_rewrite(f.target, f.scratch, *f.old);
            else file_delete(f.target);
        }
        return static_cast<int>(i + 1);
    }
    return 0;
}

}  // namespace platform
