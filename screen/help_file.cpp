// The help file format: writing a help file and its index from topic texts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "screen/help_file.h"

namespace {

bool write_all(int handle, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        long n = platform::file_write(handle, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The directory part of a path, with its final separator.
std::string directory_of(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Writes bytes to a scratch file; false (and no scratch file left) when a write fails.
bool write_scratch(const std::string& scratch, const std::string& bytes) {
    int handle = platform::file_create(scratch);
    if (handle < 0) return false;
    bool ok = write_all(handle, bytes);
    ok = platform::file_commit(handle) == 0 && ok;
    ok = platform::file_close(handle) == 0 && ok;
    if (!ok) platform::file_delete(scratch);
    return ok;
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
    const std::string help_scratch = directory_of(help_file) + "QPHELP.$$$";
    const std::string index_scratch = directory_of(index_file) + "QPINDEX.$$$";
    if (!write_scratch(help_scratch, body)) return -1;
    if (!write_scratch(index_scratch, index)) {
        platform::file_delete(help_scratch);
        return -1;
    }
    if (platform::file_replace(help_scratch, help_file) != 0) {
        platform::file_delete(help_scratch);
        platform::file_delete(index_scratch);
        return -1;
    }
    if (platform::file_replace(index_scratch, index_file) != 0) {
        platform::file_delete(index_scratch);
        return -1;
    }
    return 0;
}
