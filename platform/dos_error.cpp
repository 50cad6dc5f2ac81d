// Error codes, the critical-error hook and the mapping of host errors onto them.
#include "platform/dos_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/detail/files.h"

namespace platform {

namespace {
// Keeps the last error code and the critical-error hook, and turns host failures into one or the
// other. A file call passes drive_gate first; when its host call then fails, it hands errno to
// host_failure, which asks the hook about drive-level errors and maps the rest to a DOS code. True
// from host_failure means repeat the call, false means the last error is set. A later call
// overwrites that code, so it has to be read right after the failure.
int g_last_error = 0;
CriticalHook g_hook;
}  // namespace

int last_error() { return g_last_error; }
void set_last_error(int code) { g_last_error = code; }

const char* error_text(int code) {
    switch (code) {
    case err_none: return "No error";
    case err_invalid_function: return "Invalid argument";
    case err_file_not_found: return "No such file or directory";
    case err_path_not_found: return "No such file or directory";
    case err_too_many_open_files: return "Too many open files";
    case err_access_denied: return "Permission denied";
    case err_invalid_handle: return "Bad file number";
    case err_not_enough_memory: return "Not enough memory";
    case err_invalid_drive: return "Invalid drive";
    case err_current_directory: return "Attempt to remove current directory";
    case err_not_same_device: return "Cross-device link";
    case err_no_more_files: return "No more files";
    case err_write_protect: return "Write-protected disk";
    case err_not_ready: return "Drive not ready";
    case err_general_failure: return "General failure";
    case err_file_exists: return "File exists";
    case err_fail_on_int24: return "Fail on critical error";
    default: return "Unknown error";
    }
}

void set_critical_hook(CriticalHook hook) { g_hook = std::move(hook); }

namespace detail {

CriticalAnswer ask_critical(char drive, CriticalError error) {
    // Calling an empty std::function would throw, so a missing hook counts as the answer fail.
    if (!g_hook) return CriticalAnswer::fail;
    return g_hook(drive, error);
}

namespace {
// Asks the hook; on fail records the failure. True when the call is to be repeated.
bool critical(char drive, CriticalError error) {
    if (ask_critical(drive, error) == CriticalAnswer::retry) return true;
    set_last_error(err_fail_on_int24);
    return false;
}
}  // namespace

bool drive_gate(char drive, bool writing, bool seen_ready) {
    drive_first_use(drive);
    for (;;) {
        DriveEntry& d = drive_entry(drive);
        if (!d.host) {
            set_last_error(err_invalid_drive);
            return false;
        }
        if (fault_not_ready(drive) || (!seen_ready && !host_is_directory(*d.host))) {
            seen_ready = false;  // asked again after the user's answer
            if (critical(drive, CriticalError::drive_not_ready)) continue;
            return false;
        }
        if (writing && fault_write_protected(drive)) {
            if (critical(drive, CriticalError::write_protect)) continue;
            return false;
        }
        return true;
    }
}

int errno_to_dos(int err, int enoent_code) {
    switch (err) {
    case 0: return err_none;
    // The caller picks this code: for a create, a missing entry means a missing directory on the
    // way, so it passes err_path_not_found.
    case ENOENT: return enoent_code;
    case ENOTDIR: return err_path_not_found;
    case EMFILE:
    case ENFILE: return err_too_many_open_files;
    case EBADF: return err_access_denied;
    case ENOMEM: return err_not_enough_memory;
    case EEXIST: return err_file_exists;
    case EXDEV: return err_not_same_device;
    case EROFS: return err_write_protect;
    case ENOMEDIUM:
    case ENXIO: return err_not_ready;
    case EIO: return err_general_failure;
    case EINVAL: return err_invalid_function;
    default: return err_access_denied;  // EACCES, EPERM, EISDIR, ELOOP, ENOTEMPTY, ENOSPC ...
    }
}

bool host_failure(char drive, int err, int enoent_code) {
    // A read error on A: or B: is put to the hook as a drive that is not ready; on other drives
    // EIO is a general failure.
    bool removable = drive == 'A' || drive == 'B';
    if (err == ENOMEDIUM || err == ENXIO || (err == EIO && removable))
        return critical(drive, CriticalError::drive_not_ready);
    if (err == EROFS) return critical(drive, CriticalError::write_protect);
    if (err == EIO) return critical(drive, CriticalError::general_failure);
    set_last_error(errno_to_dos(err, enoent_code));
    return false;
}

}  // namespace detail
}  // namespace platform
