// The help file format: topic texts in one file, and an index file of 10-byte records (start and
// end offsets of the text, unsigned 32-bit little-endian, and the number of lines, unsigned 16-bit)
// at 10 x topic. Within a topic every line ends with a zero byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screen {

constexpr int help_record_size = 10;

struct HelpRecord {
    uint32_t start = 0;  // offset of the topic's text in the help file
    uint32_t end = 0;    // offset of its last byte
    uint16_t lines = 0;
};

// The index file of a help file: its extension replaced by ".ndx" (appended when it has none).
std::string help_index_name(const std::string& help_file);

// Writes a help file and its index from topic texts (topic t is texts[t]; lines separated by line
// feeds, a final line feed and carriage returns ignored). Both files are written to scratch files
// and renamed over the old ones. 0, or -1 when a file cannot be written (the old files are kept).
int help_write_files(const std::string& help_file, const std::vector<std::string>& texts);

}  // namespace screen
