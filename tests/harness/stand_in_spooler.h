// A stand-in print spooler: scripts named lp and lpr in a directory of the test's own, first on
// PATH while the object lives (or alone on it, so that no real spooler is found).
//
//     harness::StandInSpooler lp(dir, "cat > \"$HERE/job\"; echo \"$*\" > \"$HERE/args\"");
//     ... print through "printer: lp" ...
//     EXPECT_EQ(harness::read_file(lp.file("job")), printout);
#pragma once

#include <filesystem>
#include <string>

namespace harness {

class StandInSpooler {
public:
    // body: the script after "#!/bin/sh", run with PATH=/usr/bin:/bin and HERE set to the
    // directory; an empty body writes no scripts. alone: PATH holds the directory only.
    StandInSpooler(const std::filesystem::path& dir, const std::string& body, bool alone = false);
    ~StandInSpooler();
    StandInSpooler(const StandInSpooler&) = delete;
    StandInSpooler& operator=(const StandInSpooler&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
    std::string old_path_;
};

}  // namespace harness
