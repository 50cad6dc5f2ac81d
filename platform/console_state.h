// The state of the PC console shared by the programs of one terminal session: video memory, the
// BIOS video fields (mode, cursor) and the image of what the terminal shows. Internal to the
// console side of this layer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/terminal_render.h"
#include "platform/video.h"

namespace platform::internal {

struct ConsoleShared {
    uint32_t magic;
    uint32_t size;
    uint8_t video[video_bytes];
    int32_t mode;
    int32_t cursor_row, cursor_column;
    uint16_t cursor_shape;
    uint16_t reserved;
    TerminalImage image;
    uint32_t attach_count;   // raised by each program that joins the session
    uint32_t reserved2;
    uint64_t tty_device;     // the terminal the session runs on
};

constexpr uint32_t console_magic = 0x51504331;  // "QPC1"

// The console in use: a private one until a terminal session maps the shared one.
ConsoleShared& console();
// Switches to another console area (the shared mapping); nullptr goes back to the private one.
void console_use(ConsoleShared* shared);
// Puts a console in its start state: mode 3, blanks in attribute 07h, cursor home, image unknown.
void console_defaults(ConsoleShared& shared);

// The tones sounded so far (divisor, duration), for tests.
std::vector<std::pair<unsigned, unsigned>>& sound_log();

}  // namespace platform::internal
