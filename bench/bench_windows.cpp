// bench_windows: what the drvdesk window kernel costs for three everyday changes of the screen.
//
// For each case: the time spent in the kernel composing the change and copying it to video
// memory (median over many repetitions), the screen cells that changed, and the bytes the
// platform's terminal renderer sends to bring a terminal up to date.
//   - a menu-bar move in the main menu (bar removed, cursor moved, bar painted),
//   - a scroll of the 61x250 escape code window by one row (the cursor moving below the view),
//   - the same window's buffer scrolled by one row (a line feed on its last row),
//   - showing and hiding a framed window over three others.
//
//   bench_windows [REPETITIONS]      (default 2000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/terminal_bytes.h"
#include "platform/terminal_render.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "windows/win_kernel.h"

namespace {

using Clock = std::chrono::steady_clock;

int changed_cells(const std::string& before) {
    const uint8_t* now = platform::video_memory();
    int n = 0;
    for (int i = 0; i < platform::video_rows * platform::video_columns; ++i)
        if (std::memcmp(before.data() + 2 * i, now + 2 * i, 2) != 0) ++n;
    return n;
}

std::string video() {
    return std::string(reinterpret_cast<const char*>(platform::video_memory()), platform::video_bytes);
}

struct Figures {
    double median_us = 0;
    double mean_cells = 0;
    double mean_bytes = 0;
};

// Runs step repetitions times; each step is timed alone, then rendered. prepare runs before each
// step, outside the timing and the counts.
Figures measure(int repetitions, const std::function<void(int)>& step,
                const std::function<void()>& prepare = {}) {
    BenchTerminal terminal;
    terminal.render();
    std::vector<double> times;
    long cells = 0, bytes = 0;
    for (int i = 0; i < repetitions; ++i) {
        if (prepare) {
            prepare();
            terminal.render();
        }
        const std::string before = video();
        const auto start = Clock::now();
        step(i);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        cells += changed_cells(before);
        bytes += static_cast<long>(terminal.render());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], double(cells) / repetitions, double(bytes) / repetitions};
}

void report(const char* name, const Figures& f) {
    std::printf("%-44s %9.2f us %9.1f cells %9.1f bytes\n", name, f.median_us, f.mean_cells, f.mean_bytes);
}

int make(int rows, int columns, int frame, int row, int column, int view_rows = 0, int view_columns = 0) {
    int w = 0;
    if (win_create(w, rows, columns) != win_done) {
        std::fprintf(stderr, "window %dx%d refused\n", rows, columns);
        std::exit(1);
    }
    win_frame(w, frame);
    win_set_role(w, 2, 0x1F);
    win_paint(w, 2);
    win_use_role(w, 2);
    win_place(w, row, column, view_rows, view_columns);
    return w;
}

// The utility's desktop: the two status lines and the framed main window.
void desktop() {
    const int bottom = make(1, 80, 0, 24, 0);
    const int top = make(1, 80, 0, 0, 0);
    const int main_window = make(21, 78, 2, 2, 1);
    win_puts(top, "  Quillpad DriverDesk");
    win_puts(bottom, "[\x18][\x19]:Move Menu-Bar             [Enter]:Select Menu Item           [Esc]:Exit");
    for (int r = 0; r < 21; ++r) win_printf(main_window, "%sMain window text on row %d", r ? "\r\n" : "", r);
    win_set_level(main_window, 150);
    for (int w : {bottom, top, main_window}) win_show(w);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    platform::testing::Environment environment;
    if (win_kernel_init(64992) == nullptr) {
        std::fprintf(stderr, "no window memory\n");
        return 1;
    }
    desktop();

    // Main menu: 8 items under a heading, the bar in role 4.
    const int menu = make(9, 32, 2, 8, 22, 9, 32);
    win_set_role(menu, 4, 0x71);
    win_puts(menu, " Quillpad DriverDesk Menu ");
    for (int i = 1; i <= 8; ++i) win_printf(menu, "\r\n [F%d]  Menu item number %d", i, i);
    win_set_level(menu, 255);
    win_show(menu);
    int current = 1;
    win_goto(menu, current, 0);
    win_fill(menu, 0, 4, 32, win_area_to_end);
    report("menu-bar move", measure(repetitions, [&](int) {
               win_fill(menu, 0, 2, 32, win_area_to_end);
               current = current % 8 + 1;
               win_goto(menu, current, 0);
               win_fill(menu, 0, 4, 32, win_area_to_end);
           }));
    win_hide(menu);

    // Escape code window: 61 x 250 with a view of 19 x 76, the cursor walking down.
    const int escape = make(61, 250, 2, 3, 2, 19, 76);
    win_title(escape, " Change Escape Codes ");
    win_set_level(escape, 255);  // in use: above the main window
    for (int r = 0; r < 61; ++r) win_printf(escape, "%sEscape code %2d  ESC [ %d ; 1 m", r ? "\r\n" : "", r, r);
    win_goto(escape, 0, 0);
    win_show(escape);
    int row = 18;
    report("view scroll of the 61x250 window by one row", measure(repetitions, [&](int) {
               row = row >= 60 ? 0 : row + 1;
               if (row == 0) {  // back to the top outside the timing would cost a page; keep it
                   win_goto(escape, 0, 0);
                   win_goto(escape, 18, 0);
                   row = 19;
               }
               win_goto(escape, row, 0);
           }));
    win_goto(escape, 60, 0);
    report("buffer scroll of the 61x250 window (line feed)", measure(repetitions, [&](int i) {
               win_printf(escape, "\nnew row %d", i);
           }));
    win_hide(escape);

    // Three overlapping framed windows, then a fourth shown over them and hidden again.
    const int a = make(10, 40, 1, 4, 4);
    const int b = make(10, 40, 2, 8, 20);
    const int c = make(8, 30, 1, 12, 40);
    for (int w : {a, b, c}) {
        win_set_level(w, 200);
        win_puts(w, "A window below the one that comes and goes");
        win_show(w);
    }
    const int popup = make(8, 36, 2, 7, 18);
    win_title(popup, " Popup ");
    win_set_level(popup, 200);
    win_puts(popup, "Shown over three windows");
    report("show a window over three others",
           measure(repetitions, [&](int) { win_show(popup); }, [&] { win_hide(popup); }));
    report("hide it again", measure(repetitions, [&](int) { win_hide(popup); }, [&] { win_show(popup); }));
    win_kernel_release();
    return 0;
}
