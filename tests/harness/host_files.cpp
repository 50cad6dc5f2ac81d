/*
 * Moves whole files in binary mode so their bytes pass unchanged, and walks directories comparing
 * names folded to lower case on both sides. The lookup by name gives nothing on failure, while the
 * suite copy lets filesystem exceptions reach the caller.
 */
#include "tests/harness/host_files.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace harness {
namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    // std::tolower takes unsigned char values or EOF, so a negative char has to be cast first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the state returned below.
    out.close();
    return static_cast<bool>(out);
}

bool file_exists(const fs::path& path) { return std::ifstream(path).good(); }

std::optional<fs::path> find_any_case(const fs::path& dir, const std::string& name) {
    const std::string wanted = lower(name);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (lower(entry.path().filename().string()) == wanted) return entry.path();
    return std::nullopt;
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
        // With no copy options an existing target throws, so the destination should start without
        // these files.
        fs::copy_file(entry.path(), target);
    }
}

}  // namespace harness
