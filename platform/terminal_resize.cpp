// The terminal's size: the screen needs 80x25; a smaller terminal shows a message until it is
// enlarged.
#include <poll.h>
#include <sys/ioctl.h>

#include <sstream>
#include <string>

#include "platform/detail/terminal_state.h"
#include "platform/terminal_render.h"
#include "platform/video.h"

namespace platform::detail {
namespace {

void show_too_small() {
    const TerminalDescription& t = session.terminal;
    const std::string text = t.attributes_off + t.cursor_invisible +
                             (t.clear.empty() ? t.carriage_return + t.cursor_down : t.clear) +
                             too_small_text(session.columns, session.rows);
    write_text(text.c_str());
    terminal_image_invalidate(session.shared->image);
}

}  // namespace

std::string too_small_text(int columns, int rows) {
    const std::string text = "This terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
                             ". The program needs at least " + std::to_string(video_columns) + "x" +
                             std::to_string(video_rows) + " (columns x rows): please enlarge the window.";
    // Whole words on each line; a word longer than a line is cut (never at 20 columns or more).
    const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\r\n";
            line.clear();
        }
        for (; word.size() > width; word.erase(0, width)) out += word.substr(0, width) + "\r\n";
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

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
        pollfd p[2] = {{session.signal_pipe[0], POLLIN, 0}, {session.tty, POLLIN, 0}};
        ::poll(p, 2, 1000);
        if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return;  // hung up: the input pump sees it
        discard_typed_input();  // keys typed while the screen cannot be seen are thrown away
        drain_signals();
        read_size();  // also covers a lost SIGWINCH
    }
    if (session.too_small) {
        session.too_small = false;
        session.repaint = 1;
    }
}

}  // namespace platform::detail
