// The printer stream PRN.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Adds bytes to the current printout, which printer_close hands over. The count (n).
long printer_write(const void* bytes, std::size_t n);

// Ends the current printout and hands it to the printer target of the platform configuration as
// one job, titled for the print queue: the print spooler (lp or lpr on the configured queue, sent
// raw) or the file. The spooler runs in a session of its own with its output captured, so it
// never reads a key or writes to the terminal; while it runs the screen stays as it is, and an Esc
// typed gives up a spooler that has not finished within a few seconds (when no key can be typed,
// one that has not finished within a limit is given up).
//
// A printout that cannot be handed over (no spooler, the spooler fails or is given up, the file
// cannot be written, a printer setting that is not valid) is kept at once in print.out in the DOS
// current directory, and the printer is not ready: the critical-error hook is asked with drive 0
// and CriticalError::printer_not_ready. Retry hands the printout over again, and when that
// succeeds takes the copy back out of print.out; fail ends the call.
// True when the printout was handed over (or was empty); false with last_error err_fail_on_int24.
bool printer_close(const std::string& title = {});

// About the printout printer_close is handing over, or handed over last (for the hook's message):
// whether it is kept in print.out, and the last line the spooler wrote.
bool printer_kept();
std::string printer_spooler_message();

}  // namespace platform
