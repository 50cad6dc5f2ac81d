#include "suite/setup/handoff_files.h"

#include <cstring>
#include <utility>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "platform/dos_stream.h"
#include "suite/setup/postscript_text.h"
#include "suite/setup/settings_file.h"

namespace setup {

namespace {

// Lines of a list are read into a buffer of this size (at most 79 characters and the zero).
constexpr int list_line_buffer = 80;
// A single-form file is far smaller; a bigger one is left alone without being read.
constexpr long transfer_read_max = 65536;

}  // namespace

int qp3param_write() {
    // An old file that cannot be deleted is replaced by the rewrite below (or stays, when the
    // settings cannot be read).
    if (platform::file_exists(param_file_name)) static_cast<void>(platform::file_delete(param_file_name));

    // The work buffer is 100 bytes; a longer file is read only that far.
    std::vector<uint8_t> buffer;
    platform::WholeRead read = platform::file_read_whole(settings_file_name, 100, buffer, platform::open_read_write);
    if ((read != platform::WholeRead::ok && read != platform::WholeRead::too_long) || buffer.empty()) return 1;
    const std::size_t got = buffer.size();

    std::string bytes;
    if (got > 4 && buffer[4] != 0) {
        for (std::size_t i = 4; i < got && buffer[i] != 0; ++i) bytes += static_cast<char>(buffer[i]);
    }
    bytes += '\0';
    return platform::file_rewrite(param_file_name, {bytes.data(), bytes.size()}) ? 0 : -1;
}

int transfer_write_form(const std::string& directory, const std::string& name) {
    std::string text = directory;
    if (text.empty() || text.back() != '\\') text += '\\';
    text += name;
    return platform::file_rewrite(transfer_file_name, {text.data(), text.size()}) ? 0 : -1;
}

int transfer_write_list(const std::vector<std::string>& names) {
    if (names.empty()) {
        if (platform::file_exists(transfer_file_name)) return platform::file_delete(transfer_file_name) == 0 ? 0 : -1;
        return 0;
    }
    for (const std::string& n : names) {
        if (n.size() >= list_line_buffer - 1 || n.find_first_of("\r\n\x1a") != std::string::npos ||
            n.find('\0') != std::string::npos || n.compare(0, 8, transfer_end_mark) == 0) {
            return -1;
        }
    }
    // A DOS text file: every line ends in CR LF.
    std::string text;
    for (const std::string& n : names) text += n + "\r\n";
    text += transfer_end_mark;
    return platform::file_rewrite(transfer_file_name, {text.data(), text.size()}) ? 0 : -1;
}

int transfer_read_list(std::vector<std::string>& names) {
    names.clear();
    platform::Stream* s = platform::stream_open(transfer_file_name, "rt");
    if (s == nullptr) return 1;
    char line[list_line_buffer];
    while (platform::stream_gets(line, list_line_buffer, s)) {
        if (std::strncmp(line, transfer_end_mark, 8) == 0) break;
        std::string name(line);
        for (char& c : name) {
            if (c == '\n') c = ' ';
        }
        name = trim_blanks(name);
        if (!name.empty()) names.push_back(name);
    }
    static_cast<void>(platform::stream_close(s));  // only read
    return 0;
}

int transfer_take_form(std::string& text, std::size_t max_length) {
    text.clear();
    platform::Stream* s = platform::stream_open(transfer_file_name, "r+t");
    if (s == nullptr) return 1;
    long length = platform::stream_length(s);
    if (length < 0 || length > transfer_read_max) {
        static_cast<void>(platform::stream_close(s));  // only read
        return 1;
    }
    std::string buffer(static_cast<std::size_t>(length), '\0');
    std::size_t got = length > 0 ? platform::stream_read(buffer.data(), 1, buffer.size(), s) : 0;
    static_cast<void>(platform::stream_close(s));  // only read
    // CR LF pairs and a Ctrl-Z make the text-mode count fall short of the length: a list, not a
    // single form. It stays for the program that reads lists.
    if (got != static_cast<std::size_t>(length)) return 1;
    buffer.resize(got);
    std::string trimmed = trim_blanks(buffer);
    if (trimmed.size() > max_length) return 2;
    text = std::move(trimmed);
    // Taken: a hand-off that cannot be deleted stays until the next one replaces it.
    static_cast<void>(platform::file_delete(transfer_file_name));
    return 0;
}

}  // namespace setup
