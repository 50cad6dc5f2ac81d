// help_show: a topic of the current help file in a centred, scrollable "Help Window".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "platform/memory.h"
#include "screen/help.h"
#include "screen/help_file.h"
#include "screen/message.h"
#include "screen/popup.h"
#include "screen/screen.h"

namespace screen {

namespace {

constexpr std::size_t help_name_max = 15;
constexpr int lines_shown = 16;
constexpr int first_text_row = 2;
constexpr int last_text_row = first_text_row + lines_shown - 1;

std::string current_help_file;

bool read_exactly(int handle, void* buffer, std::size_t n) {
    auto* out = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        long got = platform::file_read(handle, out + done, n - done);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The index record of a topic; false when the index is missing or the record is not there whole.
bool read_record(int topic, HelpRecord& record) {
    platform::OpenFile index(platform::file_open(help_index_name(current_help_file), platform::open_read));
    if (!index.is_open()) return false;
    long offset = static_cast<long>(static_cast<uint16_t>(topic)) * help_record_size;
    uint8_t b[help_record_size];
    if (platform::file_seek(index.get(), offset, platform::seek_set) != offset ||
        !read_exactly(index.get(), b, sizeof b))
        return false;
    record.start = platform::read_le32(b);
    record.end = platform::read_le32(b + 4);
    record.lines = platform::read_le16(b + 8);
    return true;
}

class Text {
public:
    ~Text() { platform::memory_release(bytes_); }
    char* bytes_ = nullptr;
};

// Writes a line on a window row at column 2, cut or padded with blanks to the inside of the
// window so that nothing of a line shown before stays behind.
void write_line(Window* w, int row, const char* line) {
    std::string text = line;
    std::size_t room = w->columns > 3 ? static_cast<std::size_t>(w->columns - 3) : 0;
    text.resize(room, ' ');
    popup_print(w, row, 2, text, screen_colour(3));
}

}  // namespace

void help_set_file(const std::string& name) { current_help_file = name.substr(0, help_name_max); }

std::string help_file_name() { return current_help_file; }

int help_show(int topic) {
    HelpRecord record;
    if (!read_record(topic, record)) return 1;
    // A damaged record (an end before its start) shows nothing.
    if (record.end < record.start) return 1;

    Text text;
    std::size_t size = 0;
    {
        platform::OpenFile help(platform::file_open(current_help_file, platform::open_read));
        if (!help.is_open()) return 1;
        long file_length = platform::file_length(help.get());
        if (file_length < 0 || static_cast<uint64_t>(record.end) >= static_cast<uint64_t>(file_length)) return 1;
        size = static_cast<std::size_t>(record.end - record.start) + 1;
        // The text, "@END" and a zero byte.
        text.bytes_ = static_cast<char*>(platform::memory_allocate(size + 5));
        if (text.bytes_ == nullptr) return 2;
        if (platform::file_seek(help.get(), static_cast<long>(record.start), platform::seek_set) !=
                static_cast<long>(record.start) ||
            !read_exactly(help.get(), text.bytes_, size))
            return 1;
    }
    text.bytes_[size] = '@';
    text.bytes_[size + 1] = 'E';
    text.bytes_[size + 2] = 'N';
    text.bytes_[size + 3] = 'D';
    text.bytes_[size + 4] = '\0';

    // Width: bytes counted from the start of the text, the count starting again at each zero
    // byte (which counts as the first byte of the next line); the largest count reached when a
    // zero byte comes.
    std::size_t width = 0, count = 0, zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text.bytes_[i] == '\0') {
            if (count > width) width = count;
            count = 1;
            ++zeros;
        } else {
            ++count;
        }
    }
    // A line count the text cannot hold marks a damaged record.
    if (record.lines > zeros + 1) return 1;

    // The lines of the topic: up to a line that begins with "@" or the topic's number of lines.
    // The zero byte after "@END" ends the last line even when the text lacks its own.
    std::vector<const char*> lines;
    const char* at = text.bytes_;
    const char* const text_end = text.bytes_ + size + 5;
    if (*at == '\0') ++at;
    while (at < text_end && lines.size() < record.lines && *at != '@') {
        lines.push_back(at);
        while (*at != '\0') ++at;
        ++at;
    }

    int screen_rows, screen_columns;
    screen_size(screen_rows, screen_columns);
    int rows = record.lines + 4 > 20 ? 20 : record.lines + 4;
    long columns = static_cast<long>(width) + 4;
    if (columns > screen_columns && screen_columns >= 4) columns = screen_columns;
    const PopupWindow window(rows, static_cast<int>(columns), 2, screen_colour(3), "Help Window", screen_colour(3));
    if (!window) return 2;
    Window* const w = window.get();

    int count_lines = static_cast<int>(lines.size());
    for (int i = 0; i < count_lines && i < lines_shown; ++i) write_line(w, first_text_row + i, lines[static_cast<std::size_t>(i)]);
    if (popup_show(w, (screen_rows - w->rows) / 2, (screen_columns - w->columns) / 2) != 0) return 2;

    std::optional<ShownMessage> scroll_message;
    if (record.lines > lines_shown)
        scroll_message.emplace(std::string(1, '\x18') + "-Up  " + std::string(1, '\x19') +
                               "-Down  PgUp  PgDn  ESC-Exit");

    int first = 0;  // index of the line on row 2
    // Scrolling takes the whole inside of the frame, so that no character of a line written up to
    // the frame stays behind.
    auto up = [&] {
        if (first == 0) return;
        --first;
        popup_scroll(w, 1, screen_colour(3), first_text_row, 1, last_text_row, w->columns - 2, 1);
        write_line(w, first_text_row, lines[static_cast<std::size_t>(first)]);
    };
    auto down = [&] {
        if (first + lines_shown >= count_lines) return;
        ++first;
        popup_scroll(w, 1, screen_colour(3), first_text_row, 1, last_text_row, w->columns - 2, 0);
        write_line(w, last_text_row, lines[static_cast<std::size_t>(first + lines_shown - 1)]);
    };
    for (;;) {
        int key = wait_key();
        if (key == key_enter || key == key_esc) break;
        if (key == key_up) {
            up();
        } else if (key == key_down) {
            down();
        } else if (key == key_page_up) {
            for (int i = 0; i < lines_shown; ++i) up();
        } else if (key == key_page_down) {
            for (int i = 0; i < lines_shown; ++i) down();
        } else if (key == key_home) {
            first = 0;
            for (int i = 0; i < count_lines && i < lines_shown; ++i) write_line(w, first_text_row + i, lines[static_cast<std::size_t>(i)]);
        }
    }

    return 0;
}

}  // namespace screen
