// Files of end-to-end tests: a scratch directory per test and a copy in it of the suite directory
// the build makes, QP_SUITE_DIR (the host file calls themselves are in host_files.h).
//
//     harness::ScratchDir scratch("qpmenu-e2e");
//     harness::copy_suite_files(QP_SUITE_DIR, scratch.path(), {"drvdesk"});
//     scratch.write("QP3.SYS", bytes);
//     auto sys = scratch.read("quillpad.sys");
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/host_files.h"

namespace harness {

// A new directory <temporary directory>/<prefix>-<pid>-<n>, removed with all it holds at the end.
// Its name is in one letter case, as the platform resolves host names without regard to case.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when no directory could be made.
    const std::filesystem::path& path() const { return path_; }

    // The directory's files by name: write creates or replaces one (false when that failed); find
    // and read look a DOS name up in any letter case (nothing when there is no such entry).
    bool write(const std::string& name, const std::string& bytes) const;
    std::optional<std::filesystem::path> find(const std::string& name) const;
    std::optional<std::string> read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace harness
