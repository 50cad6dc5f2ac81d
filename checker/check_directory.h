// The checker over a suite or forms directory: finds the suite's files in it, reads them through
// the platform's file calls, checks each, and with repair writes the mended files, each original
// kept first under NAME.BAK (NAME.B01 ... when that name is taken).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "checker/findings.h"

namespace checker {

struct CheckOptions {
    bool repair = false;
    // Called as the forms of a large directory are checked: done of total.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// dos_dir is the directory as a DOS path; shown names it in the report. A repair holds the locks of
// the directory's catalogue and printer files (platform/file_lock.h) from its first read to its
// last write, waiting while another program holds them.
Report check_directory(const std::string& dos_dir, const std::string& shown, const CheckOptions& options);

}  // namespace checker
