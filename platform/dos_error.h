// DOS error codes and the critical-error hook.
#pragma once

#include <functional>

namespace platform {

// DOS extended error codes returned by last_error() after a failed call.
enum DosError : int {
    err_none = 0,
    err_invalid_function = 1,
    err_file_not_found = 2,
    err_path_not_found = 3,
    err_too_many_open_files = 4,
    err_access_denied = 5,
    err_invalid_handle = 6,
    err_not_enough_memory = 8,
    err_invalid_drive = 15,
    err_current_directory = 16,  // removing the current directory
    err_not_same_device = 17,
    err_no_more_files = 18,
    err_write_protect = 19,
    err_not_ready = 21,
    err_general_failure = 31,
    err_file_exists = 80,
    err_fail_on_int24 = 83,      // the critical-error hook answered "fail"
};

// The code of the last failed DOS call (0 after a call that succeeded).
int last_error();
void set_last_error(int code);
// A short text for an error code, as the C runtime's strerror would give it.
const char* error_text(int code);

// Critical errors, with the codes a DOS critical-error handler receives.
enum class CriticalError : int {
    write_protect = 0,
    drive_not_ready = 2,
    general_failure = 12,
    // The printer did not take a printout (DOS gives code 2 on the character device PRN; the hook
    // gets drive 0 with this value of its own). printer_kept() tells whether it is in print.out.
    printer_not_ready = 0x102,
};

enum class CriticalAnswer { retry, fail };

// Called when a file operation meets a drive that is not ready, a write-protected drive or another
// critical failure. The drive is the upper-case letter. On retry the layer repeats the operation
// (and may call the hook again); on fail the operation fails with err_fail_on_int24.
using CriticalHook = std::function<CriticalAnswer(char drive, CriticalError error)>;

// Installs the hook (an empty function restores the default, which answers fail).
void set_critical_hook(CriticalHook hook);

}  // namespace platform
