// Crash-safe rewrites of the printer files through the platform's whole-file calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printer_files {

// Replaces a file's contents (platform::file_rewrite). On failure the old file is as it was and
// false is returned.
bool rewrite_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Replaces two files together. Both scratch files are written before either name is replaced; the
// first file is replaced first. If the second replace fails the first file is written back from
// its old_bytes (a first file that did not exist, old_bytes null, is deleted again). 0 on success,
// 1 when the first file could not be written, 2 for the second.
struct FileChange {
    std::string path;
    const std::vector<uint8_t>* bytes;
    const std::vector<uint8_t>* old_bytes;  // null: the file does not exist yet
};
int rewrite_pair(const FileChange& first, const FileChange& second);

}  // namespace printer_files
