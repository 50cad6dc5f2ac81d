// Whole-file reads and crash-safe rewrites of the printer files through the platform's file calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printer_files {

enum class ReadWhole { ok, cannot_open, read_error, too_long };

// Reads a whole file of at most max_file_size (65,535) bytes. A longer file is refused, never cut.
ReadWhole read_whole_file(const std::string& path, std::vector<uint8_t>& out);

// The scratch name used for rewriting path: same directory, extension "$" plus the first two
// characters of the old one ("quillpad.tbl" -> "quillpad.$tb").
std::string scratch_name(const std::string& path);

// Replaces a file's contents: scratch file, commit, rename over the old name. On failure the old
// file is as it was and false is returned.
bool rewrite_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Replaces two files together. Both scratch files are written before either name is replaced; the
// first file is replaced first. If the second replace fails the first file is written back from
// first_old. 0 on success, 1 when the first file could not be written, 2 for the second.
struct FileChange {
    std::string path;
    const std::vector<uint8_t>* bytes;
    const std::vector<uint8_t>* old_bytes;
};
int rewrite_pair(const FileChange& first, const FileChange& second);

// Copies a file of any length to target through the target's scratch file. The source length is
// taken first; fewer or more bytes read than that is a failure. 0, or 1 when the source cannot be
// opened or read, 2 when the target cannot be created, 3 when writing or renaming it fails.
int copy_file_whole(const std::string& source, const std::string& target);

}  // namespace printer_files
