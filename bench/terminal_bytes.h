// A terminal as the benchmarks see it: what it shows, and the bytes the platform's renderer sends
// to bring it up to date with video memory.
#pragma once

#include <cstddef>
#include <string>

#include "platform/terminal_render.h"
#include "platform/video.h"

struct BenchTerminal {
    platform::TerminalImage image{};
    BenchTerminal() { platform::terminal_image_invalidate(image); }
    // Renders video memory; the number of bytes sent.
    std::size_t render() {
        platform::RenderInput in;
        in.cells = platform::video_memory();
        in.mode = platform::video_mode();
        platform::video_get_cursor(in.cursor_row, in.cursor_column);
        in.cursor_shape = platform::video_cursor_shape();
        std::string out;
        platform::terminal_render(in, image, out);
        return out.size();
    }
};
