/*
 * Claims a directory under the system's temporary path and guards its file calls on that path:
 * while it is empty, writes fail and lookups find nothing. Reading goes through the same lookup as
 * finding.
 */
#include "tests/harness/scratch_dir.h"

#include <unistd.h>

#include <atomic>

namespace harness {
namespace fs = std::filesystem;

namespace {

std::atomic<int> counter{0};

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    for (int tries = 0; tries < 1000 && path_.empty(); ++tries) {
        const fs::path candidate =
            base / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A name already taken gives false, not an error, so the loop tries the next counter
        // value.
        if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

bool ScratchDir::write(const std::string& name, const std::string& bytes) const {
    return !path_.empty() && write_file(path_ / name, bytes);
}

std::optional<fs::path> ScratchDir::find(const std::string& name) const {
    if (path_.empty()) return std::nullopt;
    return find_any_case(path_, name);
}

std::optional<std::string> ScratchDir::read(const std::string& name) const {
    const auto path = find(name);
    if (!path) return std::nullopt;
    return read_file(*path);
}

}  // namespace harness
