// The forms list on a forms directory of 10,000 files (3,000 .FRM with 2,000 .TAB and 1,000 .LST
// companions, 4,000 unrelated files) and a catalogue of 1,000 records: forms_load + list_build_rows
// timed beside a bare readdir + stat of the same directory, and the bytes the terminal renderer
// sends for one Down step in the list against a full redraw of the list.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/terminal_bytes.h"
#include "platform/terminal_render.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/catalogue/catalogue_record.h"
#include "suite/catalogue/form_list.h"
#include "suite/catalogue/list_rows.h"
#include "suite/catalogue/list_window.h"

using namespace screen;
using namespace catalogue;

using Clock = std::chrono::steady_clock;

namespace {

std::string numbered(const char* format, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, i);
    return buf;
}

void touch(const std::string& path) { ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)); }

template <class F>
double median_ms(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    platform::testing::Environment env;
    const std::string dir = env.host_dir('C') + "/FORMS";
    ::mkdir(dir.c_str(), 0777);
    for (int i = 0; i < 3000; ++i) touch(dir + numbered("/F%04d.FRM", i));
    for (int i = 0; i < 2000; ++i) touch(dir + numbered("/F%04d.TAB", i));
    for (int i = 0; i < 1000; ++i) touch(dir + numbered("/F%04d.LST", i));
    for (int i = 0; i < 4000; ++i) touch(dir + numbered("/N%04d.TXT", i));
    {
        std::ofstream cat(dir + "/QUILLPAD.DAT", std::ios::binary);
        for (int i = 0; i < 1000; ++i) {
            // 700 forms that are on disk, 300 that are not.
            const CatalogueRecord r = record_new(numbered(i < 700 ? "F%04d" : "G%04d", i * 4), 20, 72, "94/01/01",
                                                 "94/12/01");
            cat.write(reinterpret_cast<const char*>(r.bytes), record_size);
        }
    }
    // A directory changed within its time stamps' granularity (20 ms) is not kept in the cache.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    long stats = 0;
    const double bare_ms = median_ms(15, [&] {
        DIR* d = ::opendir(dir.c_str());
        struct stat st;
        while (dirent* e = ::readdir(d))
            if (::stat((dir + "/" + e->d_name).c_str(), &st) == 0) ++stats;
        ::closedir(d);
    });

    ListSettings settings;
    settings.directory = "C:\\FORMS\\";
    FormList list;
    const double load_ms = median_ms(15, [&] {
        forms_load(settings, list);
        list_build_rows(list, settings);
    });
    std::printf("forms directory: 10,000 files, 3,000 .FRM, catalogue of 1,000 records -> %d forms, %d rows\n",
                settings.form_count, list.row_count);
    std::printf("  bare readdir + stat of every entry          %8.2f ms\n", bare_ms);
    std::printf("  forms_load + list_build_rows                %8.2f ms  (%.2fx the bare scan)\n", load_ms,
                load_ms / bare_ms);

    // Terminal bytes: the list on screen, then one Down step and a full redraw.
    screen_init();
    list.window = list_window_create();
    list_home(list);
    list_redraw(list);
    popup_show(list.window, 1, 0);
    list_highlight(list);
    BenchTerminal terminal;
    const std::size_t first = terminal.render();
    auto step = [&] {
        list_unhighlight(list);
        list_down(list);
        list_highlight(list);
        return terminal.render();
    };
    const std::size_t down = step();
    std::size_t down_scrolling = 0;
    for (int i = 0; i < 30 && down_scrolling == 0; ++i) {
        const int top = list.top;
        const std::size_t bytes = step();
        if (list.top != top) down_scrolling = bytes;
    }
    list_redraw(list);
    list_highlight(list);
    // Everything drawn again over an unchanged screen, then over a list scrolled by a page.
    const std::size_t redraw_same = terminal.render();
    list.top += list_visible_rows;
    list_redraw(list);
    const std::size_t redraw = terminal.render();
    std::printf("terminal bytes (80x25, the list window shown)\n");
    std::printf("  first full screen                           %8zu\n", first);
    std::printf("  Down within the visible rows                %8zu\n", down);
    std::printf("  Down that scrolls the list one line         %8zu\n", down_scrolling);
    std::printf("  full list redraw, nothing changed           %8zu\n", redraw_same);
    std::printf("  full list redraw with new rows (a page on)  %8zu\n", redraw);
    popup_free(list.window);
    list.window = nullptr;
    forms_release(list);
    return stats > 0 ? 0 : 1;
}
