// The terminal's size: the screen needs 80x25; a smaller terminal shows a message until it is
// enlarged.
#include <poll.h>
#include <sys/ioctl.h>

#include <cstdio>

#include "platform/detail/terminal_state.h"
#include "platform/terminal_render.h"
#include "platform/video.h"

namespace platform::detail {
namespace {

void show_too_small() {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\x1b[0m\x1b[?25l\x1b[H\x1b[2JThis terminal is %dx%d. The program needs at least "
                  "%dx%d (columns x rows): please enlarge the window.",
                  session.columns, session.rows, video_columns, video_rows);
    write_text(text);
    terminal_image_invalidate(session.shared->image);
}

}  // namespace

void read_size() {
    winsize ws{};
    if (::ioctl(session.tty, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        session.rows = ws.ws_row;
        session.columns = ws.ws_col;
    } else {
        session.rows = video_rows;  // unknown: assume the screen fits
        session.columns = video_columns;
    }
}

bool fits() { return session.rows >= video_rows && session.columns >= video_columns; }

void wait_until_big_enough() {
    read_size();
    while (!fits() && session.active) {
        if (!session.too_small) show_too_small();
        session.too_small = true;
        pollfd p{session.signal_pipe[0], POLLIN, 0};
        ::poll(&p, 1, 1000);
        drain_signals();
        read_size();  // also covers a lost SIGWINCH
    }
    if (session.too_small) {
        session.too_small = false;
        session.repaint = 1;
    }
}

}  // namespace platform::detail
