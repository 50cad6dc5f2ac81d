// The printer stream PRN.
#pragma once

#include <cstddef>

namespace platform {

// Writes bytes to the printer target of the platform configuration (the print spooler, or a file).
// The bytes of one program run form one job, handed over when the program ends or printer_close
// is called. The count written, or -1.
long printer_write(const void* bytes, std::size_t n);
// Ends the current job.
void printer_close();

}  // namespace platform
