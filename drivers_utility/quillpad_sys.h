// quillpad.sys: the video mode, current printer and kept value of drvdesk between runs. The utility
// reads and updates the file but never creates it.
#pragma once

#include <cstdint>
#include <vector>

namespace drivers_utility {

constexpr const char* quillpad_sys_name = "quillpad.sys";
constexpr int quillpad_sys_size = 13;

struct QuillpadSys {
    int video_mode = 0;        // word at offset 0
    int current_printer = 0;   // word at offset 5; a negative value reads as 0
    uint16_t kept_value = 0;   // word at offset 7
};

// The 13 bytes of a new file: the three words at 0, 5 and 7, the unused bytes zero. (The utility
// never creates the file; a fresh installation ships one.)
std::vector<uint8_t> quillpad_sys_bytes(const QuillpadSys& values);

// True when the first 13 bytes could be read.
bool quillpad_sys_read(QuillpadSys& out);

// Puts the current printer and the kept value into an existing quillpad.sys (through a scratch
// file renamed over it). A missing or read-only file is left alone; one shorter than 13 bytes is
// deleted.
// 0 when written or missing, 1 when deleted, -1 when the rewrite failed (the file is as it was).
int quillpad_sys_update(int current_printer, uint16_t kept_value);

}  // namespace drivers_utility
