// The host file calls of every test: whole files read and written on the host side, DOS names
// looked up in any letter case, and the copy of the build's suite directory, for fixtures and for
// checking what a program left behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// The bytes of a file; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Writes the bytes as the whole file; false when that failed.
bool write_file(const std::filesystem::path& path, const std::string& bytes);
// True when the path names a file that can be opened for reading.
bool file_exists(const std::filesystem::path& path);
// The entry of dir whose name is name in any letter case.
std::optional<std::filesystem::path> find_any_case(const std::filesystem::path& dir, const std::string& name);

// Copies the regular files below from into to (subdirectories kept, links left out), except
// those whose names are in except (any letter case).
void copy_suite_files(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::vector<std::string>& except = {});

}  // namespace harness
