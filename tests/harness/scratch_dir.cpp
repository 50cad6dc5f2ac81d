#include "scratch_dir.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>

namespace harness {
namespace fs = std::filesystem;

namespace {

std::atomic<int> counter{0};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    for (int tries = 0; tries < 1000 && path_.empty(); ++tries) {
        const fs::path candidate =
            base / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        if (fs::create_directory(candidate, ec)) path_ = candidate;
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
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

void copy_suite_files(const fs::path& from, const fs::path& to, const std::vector<std::string>& except) {
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        const std::string name = lower(entry.path().filename().string());
        bool skip = false;
        for (const auto& e : except) skip = skip || name == lower(e);
        if (skip) continue;
        const fs::path target = to / fs::relative(entry.path(), from);
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target);
    }
}

std::optional<fs::path> find_any_case(const fs::path& dir, const std::string& name) {
    const std::string wanted = lower(name);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (lower(entry.path().filename().string()) == wanted) return entry.path();
    return std::nullopt;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace harness
