// Current directory, disk figures and the printer.
#pragma once

#include <string>

namespace common {

// "C:\" and the current directory of the current drive (no trailing backslash below the root).
std::string current_dir();
// Total bytes of a drive (letter in either case, '@' for the current drive): of the file system
// that holds its current directory; 0 when unknown.
long disk_size(char drive);
// Free bytes, asked again while the drive-error handler asks for a retry; 0 when the user gave up.
long disk_free_retry(char drive);
// The same for the file system that holds a directory (a DOS path).
long disk_size_at(const std::string& directory);
long disk_free_retry_at(const std::string& directory);
// The text, a line feed and a carriage return to the printer.
void print_line(const std::string& text);
void print_form_feed();

}  // namespace common
