#include "printer_files/whole_file.h"

#include <optional>

#include "platform/dos_rewrite.h"

namespace printer_files {

namespace {

platform::FileBytes bytes_of(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

std::optional<platform::FileBytes> old_of(const std::vector<uint8_t>* bytes) {
    if (bytes == nullptr) return std::nullopt;
    return bytes_of(*bytes);
}

}  // namespace

bool rewrite_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    return platform::file_rewrite(path, bytes_of(bytes));
}

int rewrite_pair(const FileChange& first, const FileChange& second) {
    // Should the second replace fail, the first file is written back from first.old_bytes. Should
    // that fail too, the first file holds its new state; the callers order the pair so that this
    // state is still consistent.
    return platform::rewrite_files({
        {first.path, bytes_of(*first.bytes), old_of(first.old_bytes)},
        {second.path, bytes_of(*second.bytes), old_of(second.old_bytes)},
    });
}

}  // namespace printer_files
