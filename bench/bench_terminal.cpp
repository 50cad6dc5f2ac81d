// bench_terminal: the bytes the terminal renderer sends, against the bytes ncurses sends for the
// same screens on a pseudo-terminal (80x25), for three terminal descriptions (xterm-256color,
// tmux-256color, linux) in a UTF-8 locale. Goal: every first screen and help window at most 0.75x
// ncurses' bytes on xterm-256color.
//
// The suite's own screens, captured in-process from the programs with a scripted keyboard in a
// copy of the demo suite directory: the first screen of qpmain's main menu, forms manager and
// configuration, and of drvdesk; then, each from the screen before it, the product information
// screen, its help window and the forms manager's help window. Then synthetic steps on a coloured
// screen: a highlight bar moved one row, one character typed in a field, a framed 20x40 window
// shown and hidden again.
//
// Beside each step, fewer bytes than any program could send for it on that terminal (its changed
// characters and the least its moves can cost): where that alone passes 0.75x ncurses' bytes, no
// way of drawing reaches the goal there.
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "drivers_utility/drvdesk.h"
#include "platform/keyboard.h"
#include "platform/terminal_render.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "suite/menu/entry.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace {

using namespace platform;
namespace pt = platform::testing;

struct Screen {
    uint8_t cells[video_bytes] = {};
    int mode = 3, row = 0, column = 0;
    uint16_t shape = cursor_hidden;

    // Cells outside the screen are dropped here, which also clips fill, text and frame, since they
    // write through this method.
    void put(int r, int c, uint8_t ch, uint8_t attr) {
        if (r < 0 || r >= video_rows || c < 0 || c >= video_columns) return;
        cells[(r * video_columns + c) * 2] = ch;
        cells[(r * video_columns + c) * 2 + 1] = attr;
    }
    // Both corners are inclusive: rows 0 to 24 and columns 0 to 79 cover the full screen.
    void fill(int r0, int c0, int r1, int c1, uint8_t ch, uint8_t attr) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) put(r, c, ch, attr);
        }
    }
    void text(int r, int c, const std::string& s, uint8_t attr) {
        for (std::size_t i = 0; i < s.size(); ++i) put(r, c + static_cast<int>(i), static_cast<uint8_t>(s[i]), attr);
    }
    // Changes attributes only and keeps the characters. It writes to the array directly, without
    // the bounds check in put, so the caller must pass a row and columns on the screen.
    void recolour(int r, int c0, int c1, uint8_t attr) {
        for (int c = c0; c <= c1; ++c) cells[(r * video_columns + c) * 2 + 1] = attr;
    }
    void frame(int top, int left, int bottom, int right, uint8_t attr) {
        // The blank fill comes first because it covers the border cells too; the lines and corners
        // are then drawn over it.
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

struct Step {
    std::string name;
    Screen screen;
    bool first = false;  // drawn on a fresh terminal (else from the step before)
    bool goal = false;   // a first screen or help window: at most 0.75x ncurses' bytes
};

// The program's screen each time it waits for a key, until the scripted keys run out.
std::vector<Screen> capture(const std::function<void()>& program, const std::vector<Key>& keys) {
    std::vector<Screen> shots;
    pt::on_key_read([&] {
        Screen s;
        std::memcpy(s.cells, video_memory(), video_bytes);
        s.mode = video_mode();
        video_get_cursor(s.row, s.column);
        s.shape = video_cursor_shape();
        shots.push_back(s);
    });
    for (const Key& k : keys) pt::keys_push(k);
    try {
        program();
    } catch (const pt::KeysExhausted&) {
    }
    pt::on_key_read(nullptr);
    if (win_kernel_ready()) win_shutdown();
    return shots;
}

// The suite's screens, each program run in a fresh copy of the demo suite directory.
std::vector<Step> suite_steps() {
    namespace fs = std::filesystem;
    std::vector<Step> list;
    auto run = [&](const std::function<void()>& program, const std::vector<Key>& keys) {
        pt::Environment env;
        fs::copy(QP_SUITE_DIR, env.host_dir('C'), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return capture(program, keys);
    };
    auto qpmain = [](const char* mode) {
        return [mode] {
            const char* argv[] = {"qpmain", mode, nullptr};
            menu::qpmain_run(2, argv);
        };
    };
    const Key enter{13, scan::enter}, down{0, scan::down};
    auto menu = run(qpmain("2"), {Key{0, scan::f5}, down, down, down, enter});
    if (menu.size() >= 3) {
        list.push_back({"qpmain main menu", menu[0], true, true});
        list.push_back({"  product information (F5)", menu[1]});
        list.push_back({"  its help window (a topic)", menu.back(), false, true});
    }
    auto manager = run(qpmain("0"), {Key{0, scan::alt_h}});
    if (manager.size() >= 2) {
        list.push_back({"qpmain forms manager", manager[0], true, true});
        list.push_back({"  its help window (Alt+H)", manager[1], false, true});
    }
    auto configuration = run(qpmain("1"), {});
    if (!configuration.empty()) list.push_back({"qpmain configuration", configuration[0], true, true});
    auto drvdesk = run([] { drivers_utility::drvdesk_main({}); }, {Key{0, scan::f2}});
    if (drvdesk.size() >= 2) {
        list.push_back({"drvdesk main menu", drvdesk[0], true, true});
        list.push_back({"  available features (F2)", drvdesk[1]});
    }
    return list;
}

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
        // The leading space puts the item's first letter in column 6, where it is written again in
        // its own colour.
        s.put(3 + i, 6, static_cast<uint8_t>(items[i][0]), 0x1E);
    }
    // This also overwrites the colour of the first item's initial letter, so steps() has to
    // restore it when the bar moves away.
    s.recolour(3, 4, 33, 0x70);  // the 30-cell highlight bar on the first item
    s.frame(2, 40, 22, 77, 0x3F);
    for (int i = 0; i < 19; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "FORM%04d  Invoice %-3d  %02d/%02d/94", i * 7, i, 1 + i % 12, 1 + i);
        s.text(3 + i, 42, line, i % 3 == 0 ? 0x3E : 0x30);
    }
    s.fill(16, 4, 18, 36, ' ', 0x07);
    s.text(17, 5, "Name:", 0x07);
    // The input field is 20 cells wide, columns 11 to 30. "Invoice" takes columns 11 to 17, so the
    // next typed character belongs in column 18.
    s.fill(17, 11, 17, 30, ' ', 0x1E);
    s.text(17, 11, "Invoice", 0x1E);
    s.fill(24, 0, 24, 79, ' ', 0x70);
    s.text(24, 1, "F1 Help  Enter Select  ESC=Exit", 0x70);
    return s;
}

std::vector<Step> synthetic_steps() {
    std::vector<Step> list;
    Screen s = base_screen();
    list.push_back({"synthetic: first full screen", s, true});
    s.recolour(3, 4, 33, 0x1F);
    s.put(3, 6, 'L', 0x1E);
    s.recolour(4, 4, 33, 0x70);
    list.push_back({"  highlight bar one row down", s});
    s.put(17, 18, 'X', 0x1E);
    s.row = 17;
    s.column = 19;
    s.shape = 0x0607;
    list.push_back({"  one character typed in a field", s});
    const Screen under = s;
    s.frame(3, 20, 22, 59, 0x4F);
    s.text(3, 30, " Delete Forms ", 0x4E);
    for (int i = 0; i < 14; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "Form FORM%04d will be deleted", i * 7);
        s.text(5 + i, 23, line, 0x4F);
    }
    s.text(20, 23, "Press Y to confirm, ESC to cancel", 0x4E);
    s.shape = cursor_hidden;
    list.push_back({"  framed 20x40 window shown", s});
    s = under;
    s.shape = cursor_hidden;
    list.push_back({"  window hidden again", s});
    return list;
}

bool cursor_shown(const Screen& s) {
    const int start = (s.shape >> 8) & 0x1F, end = s.shape & 0x1F;
    return !(s.shape & cursor_hidden) && start <= end && s.row >= 0 && s.row < video_rows && s.column >= 0 &&
           s.column < video_columns;
}

std::vector<std::size_t> quillpad_bytes(const std::vector<Step>& list, const TerminalDescription& t) {
    TerminalImage image{};
    std::vector<std::size_t> bytes;
    for (const auto& step : list) {
        if (step.first) terminal_image_invalidate(image);
        RenderInput in;
        in.cells = step.screen.cells;
        in.mode = step.screen.mode;
        in.terminal = &t;
        in.cursor_row = step.screen.row;
        in.cursor_column = step.screen.column;
        in.cursor_shape = step.screen.shape;
        std::string out;
        terminal_render(in, image, out);
        bytes.push_back(out.size());
    }
    return bytes;
}

// The box-drawing characters the alternate character set draws exactly: the single lines, their
// corners and crossings, the medium shade and the full block (the double lines have no form there).
bool same_in_alternate_set(uint8_t ch) {
    constexpr uint8_t exact[] = {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2, 0xC1, 0xC5, 0xB1, 0xDB};
    return std::find(std::begin(exact), std::end(exact), ch) != std::end(exact);
}

// Fewer bytes than any program could send for a step on a terminal: the characters of the cells
// that change, the least a move over cells between them or to another row can cost, and no colour
// change; a run of one character costs at most its character and a repeat (4 bytes) where the terminal repeats, a run of blanks at most an
// erase (4 bytes) where it erases characters, and a box-drawing character one byte where the
// terminal has the alternate character set and that set draws it exactly. A first step starts
// from a terminal cleared to the colour most of its blanks have (where erasing fills with the
// current colour) or to black.
std::size_t least_bytes(const Step& step, const Screen* before, const TerminalDescription& t) {
    const uint8_t* now = step.screen.cells;
    auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; };
    uint8_t cleared_attr = 0x07;
    if (step.first && t.back_colour_erase) {
        std::size_t count[256] = {};
        for (int i = 0; i < video_rows * video_columns; ++i)
            if (blank(now[i * 2])) ++count[now[i * 2 + 1]];
        cleared_attr = static_cast<uint8_t>(std::max_element(count, count + 256) - count);
    }
    auto unchanged = [&](int i) {
        const uint8_t ch = now[i * 2], attr = now[i * 2 + 1];
        if (before != nullptr) {
            const uint8_t was = before->cells[i * 2], was_attr = before->cells[i * 2 + 1];
            // Blanks of one background look the same whatever their foreground.
            if (blank(ch) && blank(was)) return (attr & 0x70) == (was_attr & 0x70);
            return was == ch && was_attr == attr;
        }
        return blank(ch) && (attr & 0x70) == (cleared_attr & 0x70);
    };
    // A blank that a clear or an erase can make (in the current colour where erasing fills with it,
    // else in black) is counted free: a whole screen or line of them may go in a few bytes.
    auto free_blank = [&](int i) { return blank(now[i * 2]) && (t.back_colour_erase || (now[i * 2 + 1] & 0x70) == 0); };
    auto cost = [&](uint8_t ch) -> std::size_t {
        if (blank(ch)) return 1;
        if (t.uses_alternate_charset() && same_in_alternate_set(ch)) return 1;
        return std::strlen(t.text(ch).c_str());
    };
    const bool erases = !t.erase_characters(2).empty();
    std::size_t total = 0;
    bool rows_before = false;
    for (int r = 0; r < video_rows; ++r) {
        int gap = 0;              // cells passed over since the last one sent on this row
        bool sent_on_row = false;
        for (int c = 0; c < video_columns;) {
            const int i = r * video_columns + c;
            if (unchanged(i) || free_blank(i)) {
                ++gap;
                ++c;
                continue;
            }
            // Passing over cells between two that are sent takes a cursor move (3 bytes at the
            // least) or the cells written again; reaching another row takes one byte at the least.
            if (sent_on_row) total += static_cast<std::size_t>(std::min(gap, 3));
            else if (rows_before) total += 1;
            sent_on_row = rows_before = true;
            gap = 0;
            const uint8_t ch = now[i * 2];
            int run = 1;
            while (c + run < video_columns && !unchanged(i + run) && !free_blank(i + run) && now[(i + run) * 2] == ch)
                ++run;
            std::size_t bytes = cost(ch) * static_cast<std::size_t>(run);
            if (t.can_repeat()) bytes = std::min(bytes, cost(ch) + 4);
            if (blank(ch) && erases) bytes = std::min<std::size_t>(bytes, 4);
            total += bytes;
            c += run;
        }
    }
    return total;
}

// Reads everything ncurses writes to the pseudo-terminal and counts it.
struct PtyCounter {
    int master = -1, slave = -1;
    // Shared between the reader thread, which adds to it, and the measuring thread, which samples
    // it; hence atomic.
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
        if (master >= 0) ::close(master);
    }
};

// ncurses draws each step as the same cells, with the attributes and colours the renderer gives
// them; a first step on a new screen (newterm).
std::vector<std::size_t> ncurses_bytes(const std::vector<Step>& list, const std::string& type,
                                       const TerminalDescription& t) {
    std::vector<std::size_t> bytes;
    PtyCounter pty;
    if (!pty.open()) return bytes;
    FILE* out = ::fdopen(pty.slave, "w");
    FILE* in = ::fdopen(::dup(pty.slave), "r");
    SCREEN* scr = nullptr;
    short pairs[256] = {};
    short next_pair = 1;
    std::size_t before = 0;
    for (const auto& step : list) {
        if (step.first) {
            if (scr) {
                endwin();
                delscreen(scr);
            }
            scr = newterm(type.c_str(), out, in);
            if (!scr) return {};
            set_term(scr);
            raw();
            noecho();
            start_color();
            std::memset(pairs, 0, sizeof pairs);
            next_pair = 1;
            before = pty.settled();
        }
        for (int r = 0; r < video_rows; ++r) {
            for (int c = 0; c < video_columns; ++c) {
                const uint8_t ch = step.screen.cells[(r * video_columns + c) * 2];
                const uint8_t attr = step.screen.cells[(r * video_columns + c) * 2 + 1];
                const uint16_t style = render_style(attr, step.screen.mode, t, false);
                short pair = 0;
                if (!(style & style_fg_default)) {
                    const int key = style & 0x7F;
                    if (!pairs[key]) {
                        auto ansi = [](int pc) { return static_cast<short>((pc & 8) | (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2)); };
                        init_pair(next_pair, ansi(key & 0x0F), ansi((key >> 4) & 7));
                        pairs[key] = next_pair++;
                    }
                    pair = pairs[key];
                }
                attr_t a = A_NORMAL;
                if (style & style_blink) a |= A_BLINK;
                if (style & style_bold) a |= A_BOLD;
                if (style & style_underline) a |= A_UNDERLINE;
                if (style & style_reverse) a |= A_REVERSE;
                const bool hidden = (style & style_hidden) != 0;
                wchar_t glyph[2] = {hidden ? L' ' : static_cast<wchar_t>(cp437_unicode(ch)), 0};
                cchar_t cell;
                setcchar(&cell, glyph, a, pair, nullptr);
                mvwadd_wch(stdscr, r, c, &cell);
            }
        }
        const bool shown = cursor_shown(step.screen);
        curs_set(shown ? 1 : 0);
        if (shown) wmove(stdscr, step.screen.row, step.screen.column);
        wnoutrefresh(stdscr);
        doupdate();
        std::fflush(out);
        const std::size_t now = pty.settled();
        bytes.push_back(now - before);
        before = now;
    }
    if (scr) {
        endwin();
        delscreen(scr);
    }
    std::fclose(in);
    std::fclose(out);
    return bytes;
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::vector<Step> list = suite_steps();
    for (auto& s : synthetic_steps()) list.push_back(s);
    // The goal is for xterm-256color; the other two show a terminal without rep and bce
    // (tmux-256color) and one of 8 colours without rep (linux).
    bool goal = true;
    for (const char* type : {"xterm-256color", "tmux-256color", "linux"}) {
        const TerminalDescription t = TerminalDescription::load(type, "UTF-8");
        if (!t.described()) continue;
        const bool goal_here = std::string(type) == "xterm-256color";
        const auto ours = quillpad_bytes(list, t);
        const auto theirs = ncurses_bytes(list, type, t);
        std::printf("TERM=%-16s bytes sent for     quillpad    ncurses     ratio      least  least/ncurses\n", type);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::size_t least = least_bytes(list[i], list[i].first ? nullptr : &list[i - 1].screen, t);
            if (i >= theirs.size()) {
                std::printf("  %-36s %8zu          -                %8zu\n", list[i].name.c_str(), ours[i], least);
                continue;
            }
            auto over_ncurses = [&](std::size_t n) {
                return theirs[i] ? static_cast<double>(n) / static_cast<double>(theirs[i]) : 0;
            };
            const double ratio = over_ncurses(ours[i]);
            const bool over = goal_here && list[i].goal && ratio > 0.75;
            std::printf("  %-36s %8zu   %8zu   %6.2f   %8zu   %6.2f%s\n", list[i].name.c_str(), ours[i], theirs[i], ratio,
                        least, over_ncurses(least), over ? "  over 0.75" : "");
            if (over) goal = false;
        }
    }
    std::printf("%s\n", goal ? "xterm-256color: every first screen and help window at most 0.75x ncurses' bytes"
                             : "xterm-256color: some first screen or help window costs more than 0.75x ncurses' bytes");
    return 0;
}
