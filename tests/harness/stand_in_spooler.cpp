/*
 * Writes one shell script under the names lp and lpr, puts its directory on the process's PATH and
 * restores the old PATH at the end, so nested objects must end in reverse order.
 */
#include "tests/harness/stand_in_spooler.h"

#include <sys/stat.h>

#include <cstdlib>

#include "tests/harness/host_files.h"
#include "tests/harness/tmux_harness.h"

namespace harness {

StandInSpooler::StandInSpooler(const std::filesystem::path& dir, const std::string& body, bool alone) : dir_(dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (!body.empty()) {
        for (const char* name : {"lp", "lpr"}) {
            // The script sets its own PATH, so it finds cat even when alone has cut the inherited
            // one down.
            write_file(dir_ / name, "#!/bin/sh\nPATH=/usr/bin:/bin\nHERE=" + shell_quote(dir_.string()) + "\n" + body + "\n");
            ::chmod((dir_ / name).c_str(), 0755);
        }
    }
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "/usr/bin:/bin";
    const std::string mine = dir_.string() + (alone ? "" : ":" + old_path_);
    ::setenv("PATH", mine.c_str(), 1);
}

StandInSpooler::~StandInSpooler() { ::setenv("PATH", old_path_.c_str(), 1); }

}  // namespace harness
