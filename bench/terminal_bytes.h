// A terminal as the benchmarks see it (xterm-256color, UTF-8): what it shows, and the bytes the
// platform's renderer sends to bring it up to date with video memory.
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
        static const platform::TerminalDescription xterm =
            platform::TerminalDescription::load("xterm-256color", "UTF-8");
        platform::RenderInput in;
        in.terminal = &xterm;
        in.cells = platform::video_memory();
        in.mode = platform::video_mode();
        platform::video_get_cursor(in.cursor_row, in.cursor_column);
        in.cursor_shape = platform::video_cursor_shape();
        std::string out;
        platform::terminal_render(in, image, out);
        return out.size();
    }
};
