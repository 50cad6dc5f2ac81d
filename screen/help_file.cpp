// The help file format: writing a help file and its index from topic texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "screen/help_file.h"

namespace screen {

namespace {

void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string help_index_name(const std::string& help_file) {
    std::size_t name_start = help_file.find_last_of("\\/:");
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    std::size_t dot = help_file.find_last_of('.');
    if (dot == std::string::npos || dot < name_start) return help_file + ".ndx";
    return help_file.substr(0, dot) + ".ndx";
}

int help_write_files(const std::string& help_file, const std::vector<std::string>& texts) {
    std::string body, index;
    for (const std::string& text : texts) {
        // Each topic starts with a zero byte (skipped by the reader), so that every line is
        // measured the same way for the window width; every line then ends with a zero byte.
        std::string topic(1, '\0');
        std::vector<std::string> lines;
        std::string line;
        for (char c : text) {
            if (c == '\r') continue;
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(c == '\0' ? ' ' : c);
            }
        }
        if (!line.empty()) lines.push_back(line);
        if (lines.size() > 0xFFFF) return -1;
        for (const std::string& l : lines) {
            topic += l;
            topic.push_back('\0');
        }
        uint64_t start = body.size();
        uint64_t end = start + topic.size() - 1;
        if (end > 0xFFFFFFFFu) return -1;
        body += topic;
        put_le(index, static_cast<uint32_t>(start), 4);
        put_le(index, static_cast<uint32_t>(end), 4);
        put_le(index, static_cast<uint32_t>(lines.size()), 2);
    }
    // Both files are written whole before either old one is replaced, so that a failed write
    // leaves the old pair together.
    const std::string index_file = help_index_name(help_file);
    // Should the index fail to follow the help file, the old help file is put back.
    std::vector<uint8_t> old_body;
    std::optional<platform::FileBytes> old;
    switch (platform::file_read_whole(help_file, platform::whole_file_unlimited, old_body)) {
    case platform::WholeRead::ok: old = platform::FileBytes{old_body.data(), old_body.size()}; break;
    case platform::WholeRead::cannot_open:
        if (platform::last_error() != platform::err_file_not_found) return -1;
        break;
    default: return -1;
    }
    return platform::rewrite_files({
               {help_file, {body.data(), body.size()}, old},
               {index_file, {index.data(), index.size()}, std::nullopt},
           }) == 0
               ? 0
               : -1;
}

}  // namespace screen
