#include "drivers_utility/quillpad_sys.h"

#include <vector>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/whole_file.h"

namespace drivers_utility {

std::vector<uint8_t> quillpad_sys_bytes(const QuillpadSys& values) {
    std::vector<uint8_t> bytes(quillpad_sys_size, 0);
    platform::write_le16(bytes.data(), static_cast<uint16_t>(values.video_mode));
    platform::write_le16(bytes.data() + 5, static_cast<uint16_t>(values.current_printer));
    platform::write_le16(bytes.data() + 7, values.kept_value);
    return bytes;
}

bool quillpad_sys_read(QuillpadSys& out) {
    std::vector<uint8_t> bytes;
    platform::WholeRead read = platform::file_read_whole(quillpad_sys_name, quillpad_sys_size, bytes);
    // The limit is the record size, so a longer file comes back as too_long and its first 13 bytes
    // still serve. On failure out keeps its old values.
    if ((read != platform::WholeRead::ok && read != platform::WholeRead::too_long) || bytes.size() != quillpad_sys_size)
        return false;
    const uint8_t* b = bytes.data();
    out.video_mode = platform::read_le16(b);
    // The word is taken as signed: 0xFFFF becomes -1 and is then stored as 0.
    auto printer = static_cast<int16_t>(platform::read_le16(b + 5));
    out.current_printer = printer < 0 ? 0 : printer;
    out.kept_value = platform::read_le16(b + 7);
    return true;
}

int quillpad_sys_update(int current_printer, uint16_t kept_value) {
    if (!platform::file_exists(quillpad_sys_name)) return 0;
    // Opened for writing too, so that a file that may not be written (read-only) is left alone.
    std::vector<uint8_t> bytes;
    if (platform::file_read_whole(quillpad_sys_name, platform::whole_file_unlimited, bytes,
                                  platform::open_read_write) != platform::WholeRead::ok)
        return -1;
    if (bytes.size() < quillpad_sys_size) {
        // A short file is no start-up file; one that cannot be deleted is refused again next time.
        static_cast<void>(platform::file_delete(quillpad_sys_name));
        return 1;
    }
    platform::write_le16(bytes.data() + 5, static_cast<uint16_t>(current_printer));
    platform::write_le16(bytes.data() + 7, kept_value);

    // Through a scratch file renamed over the old name.
    return printer_files::rewrite_file(quillpad_sys_name, bytes) ? 0 : -1;
}

}  // namespace drivers_utility
