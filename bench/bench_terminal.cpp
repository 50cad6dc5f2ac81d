// bench_terminal: the bytes the terminal renderer sends for typical screen updates, against the
// bytes ncurses sends for the same screens on a pseudo-terminal (TERM=xterm-256color, 80x25).
//
// Steps: the first full screen of a coloured menu screen; moving a 30-cell highlight bar one row;
// typing one character into an input field; showing a framed 20x40 window over the coloured
// screen, then hiding it again.
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal_render.h"

namespace {

using namespace platform;

const TerminalDescription& xterm() {
    static const TerminalDescription t = TerminalDescription::load("xterm-256color", "UTF-8");
    return t;
}

struct Screen {
    uint8_t cells[video_bytes];
    int row = 0, column = 0;
    bool cursor_visible = false;

    void put(int r, int c, uint8_t ch, uint8_t attr) {
        if (r < 0 || r >= video_rows || c < 0 || c >= video_columns) return;
        cells[(r * video_columns + c) * 2] = ch;
        cells[(r * video_columns + c) * 2 + 1] = attr;
    }
    void fill(int r0, int c0, int r1, int c1, uint8_t ch, uint8_t attr) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) put(r, c, ch, attr);
        }
    }
    void text(int r, int c, const std::string& s, uint8_t attr) {
        for (std::size_t i = 0; i < s.size(); ++i) put(r, c + static_cast<int>(i), static_cast<uint8_t>(s[i]), attr);
    }
    void recolour(int r, int c0, int c1, uint8_t attr) {
        for (int c = c0; c <= c1; ++c) cells[(r * video_columns + c) * 2 + 1] = attr;
    }
    void frame(int top, int left, int bottom, int right, uint8_t attr) {
        fill(top, left, bottom, right, ' ', attr);
        for (int c = left + 1; c < right; ++c) {
            put(top, c, 0xCD, attr);
            put(bottom, c, 0xCD, attr);
        }
        for (int r = top + 1; r < bottom; ++r) {
            put(r, left, 0xBA, attr);
            put(r, right, 0xBA, attr);
        }
        put(top, left, 0xC9, attr);
        put(top, right, 0xBB, attr);
        put(bottom, left, 0xC8, attr);
        put(bottom, right, 0xBC, attr);
    }
};

// The coloured screen of a forms manager: title bar, a menu box, a forms list, a field, the
// message line.
Screen base_screen() {
    Screen s;
    s.fill(0, 0, 24, 79, 0xB1, 0x17);  // shaded desktop
    s.fill(0, 0, 0, 79, ' ', 0x70);
    s.text(0, 2, "Quillpad Forms Manager", 0x70);
    s.text(0, 62, "12/25/94 10:30", 0x70);
    s.frame(2, 3, 13, 36, 0x1F);
    const char* items[] = {"Load Form & Edit", "Copy Forms", "Move Forms", "Delete Forms", "FormSets",
                           "Backup Forms", "Restore Forms", "Categories", "View Form", "Print List"};
    for (int i = 0; i < 10; ++i) {
        s.text(3 + i, 5, std::string(" ") + items[i], 0x1F);
        s.put(3 + i, 6, static_cast<uint8_t>(items[i][0]), 0x1E);
    }
    s.recolour(3, 4, 33, 0x70);  // the 30-cell highlight bar on the first item
    s.frame(2, 40, 22, 77, 0x3F);
    for (int i = 0; i < 19; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "FORM%04d  Invoice %-3d  %02d/%02d/94", i * 7, i, 1 + i % 12, 1 + i);
        s.text(3 + i, 42, line, i % 3 == 0 ? 0x3E : 0x30);
    }
    s.fill(16, 4, 18, 36, ' ', 0x07);
    s.text(17, 5, "Name:", 0x07);
    s.fill(17, 11, 17, 30, ' ', 0x1E);
    s.text(17, 11, "Invoice", 0x1E);
    s.fill(24, 0, 24, 79, ' ', 0x70);
    s.text(24, 1, "F1 Help  Enter Select  ESC=Exit", 0x70);
    return s;
}

struct Step {
    const char* name;
    Screen screen;
};

std::vector<Step> steps() {
    std::vector<Step> list;
    Screen s = base_screen();
    list.push_back({"first full screen", s});
    s.recolour(3, 4, 33, 0x1F);
    s.put(3, 6, 'L', 0x1E);
    s.recolour(4, 4, 33, 0x70);
    list.push_back({"highlight bar one row down", s});
    s.put(17, 18, 'X', 0x1E);
    s.row = 17;
    s.column = 19;
    s.cursor_visible = true;
    list.push_back({"one character typed in a field", s});
    const Screen under = s;
    s.frame(3, 20, 22, 59, 0x4F);
    s.text(3, 30, " Delete Forms ", 0x4E);
    for (int i = 0; i < 14; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "Form FORM%04d will be deleted", i * 7);
        s.text(5 + i, 23, line, 0x4F);
    }
    s.text(20, 23, "Press Y to confirm, ESC to cancel", 0x4E);
    s.cursor_visible = false;
    list.push_back({"framed 20x40 window shown", s});
    s = under;
    s.cursor_visible = false;
    list.push_back({"window hidden again", s});
    return list;
}

std::vector<std::size_t> quillpad_bytes(const std::vector<Step>& list) {
    TerminalImage image{};
    terminal_image_invalidate(image);
    std::vector<std::size_t> bytes;
    for (const auto& step : list) {
        RenderInput in;
        in.cells = step.screen.cells;
        in.terminal = &xterm();
        in.cursor_row = step.screen.row;
        in.cursor_column = step.screen.column;
        in.cursor_shape = step.screen.cursor_visible ? 0x0607 : cursor_hidden;
        std::string out;
        terminal_render(in, image, out);
        bytes.push_back(out.size());
    }
    return bytes;
}

// Reads everything ncurses writes to the pseudo-terminal and counts it.
struct PtyCounter {
    int master = -1, slave = -1;
    std::atomic<std::size_t> count{0};
    std::atomic<bool> stop{false};
    std::thread reader;

    bool open() {
        winsize ws{};
        ws.ws_row = video_rows;
        ws.ws_col = video_columns;
        if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
        reader = std::thread([this] {
            char buf[8192];
            while (!stop) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    const ssize_t n = ::read(master, buf, sizeof buf);
                    if (n > 0) count += static_cast<std::size_t>(n);
                }
            }
        });
        return true;
    }
    // The count once the output has stopped arriving.
    std::size_t settled() {
        std::size_t last = count;
        for (int quiet = 0; quiet < 5;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::size_t now = count;
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        return last;
    }
    ~PtyCounter() {
        stop = true;
        if (reader.joinable()) reader.join();
    }
};

std::vector<std::size_t> ncurses_bytes(const std::vector<Step>& list) {
    std::vector<std::size_t> bytes;
    PtyCounter pty;
    if (!pty.open()) return bytes;
    FILE* out = ::fdopen(pty.slave, "w");
    FILE* in = ::fdopen(::dup(pty.slave), "r");
    SCREEN* scr = newterm("xterm-256color", out, in);
    if (!scr) return bytes;
    set_term(scr);
    raw();
    noecho();
    start_color();
    short pairs[128] = {};
    short next_pair = 1;
    std::size_t before = pty.settled();
    for (const auto& step : list) {
        for (int r = 0; r < video_rows; ++r) {
            for (int c = 0; c < video_columns; ++c) {
                const uint8_t ch = step.screen.cells[(r * video_columns + c) * 2];
                const uint8_t attr = step.screen.cells[(r * video_columns + c) * 2 + 1];
                const uint16_t style = render_style(attr, 3, xterm(), false);
                const int key = style & 0x7F;
                if (!pairs[key]) {
                    auto ansi = [](int pc) { return static_cast<short>((pc & 8) | (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2)); };
                    init_pair(next_pair, ansi(key & 0x0F), ansi((key >> 4) & 7));
                    pairs[key] = next_pair++;
                }
                wchar_t glyph[2] = {static_cast<wchar_t>(cp437_unicode(ch)), 0};
                cchar_t cell;
                setcchar(&cell, glyph, (style & 0x80) ? A_BLINK : A_NORMAL, pairs[key], nullptr);
                mvwadd_wch(stdscr, r, c, &cell);
            }
        }
        curs_set(step.screen.cursor_visible ? 1 : 0);
        wmove(stdscr, step.screen.row, step.screen.column);
        wnoutrefresh(stdscr);
        doupdate();
        std::fflush(out);
        const std::size_t now = pty.settled();
        bytes.push_back(now - before);
        before = now;
    }
    endwin();
    delscreen(scr);
    return bytes;
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "C.UTF-8");
    const auto list = steps();
    const auto ours = quillpad_bytes(list);
    const auto theirs = ncurses_bytes(list);
    std::printf("%-34s %10s %10s\n", "bytes sent for", "quillpad", "ncurses");
    bool all_fewer = !theirs.empty();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string n = i < theirs.size() ? std::to_string(theirs[i]) : "-";
        std::printf("%-34s %10zu %10s\n", list[i].name, ours[i], n.c_str());
        if (i < theirs.size() && ours[i] > theirs[i]) all_fewer = false;
    }
    std::printf("%s\n", all_fewer ? "no step costs more bytes than ncurses" : "some step costs more than ncurses");
    return 0;
}
