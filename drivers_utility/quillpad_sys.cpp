#include "drivers_utility/quillpad_sys.h"

#include <vector>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "printer_files/whole_file.h"

namespace drivers_utility {

namespace {

// The whole file, or false when it cannot be opened or read.
bool read_whole(int handle, std::vector<uint8_t>& bytes) {
    uint8_t chunk[512];
    for (;;) {
        long n = platform::file_read(handle, chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

}  // namespace

bool quillpad_sys_read(QuillpadSys& out) {
    int h = platform::file_open(quillpad_sys_name, platform::open_read);
    if (h < 0) return false;
    uint8_t b[quillpad_sys_size] = {};
    long n = platform::file_read(h, b, sizeof b);
    platform::file_close(h);
    if (n != quillpad_sys_size) return false;
    out.video_mode = platform::read_le16(b);
    auto printer = static_cast<int16_t>(platform::read_le16(b + 5));
    out.current_printer = printer < 0 ? 0 : printer;
    out.kept_value = platform::read_le16(b + 7);
    return true;
}

int quillpad_sys_update(int current_printer, uint16_t kept_value) {
    if (!platform::file_exists(quillpad_sys_name)) return 0;
    // Opened for writing too, so that a file that may not be written (read-only) is left alone.
    int h = platform::file_open(quillpad_sys_name, platform::open_read_write);
    if (h < 0) return -1;
    std::vector<uint8_t> bytes;
    bool read = read_whole(h, bytes);
    platform::file_close(h);
    if (!read) return -1;
    if (bytes.size() < quillpad_sys_size) {
        platform::file_delete(quillpad_sys_name);
        return 1;
    }
    platform::write_le16(bytes.data() + 5, static_cast<uint16_t>(current_printer));
    platform::write_le16(bytes.data() + 7, kept_value);

    // Through the scratch file quillpad.$sy, renamed over the old name.
    return printer_files::rewrite_file(quillpad_sys_name, bytes) ? 0 : -1;
}

}  // namespace drivers_utility
