// The incremental drawing (row marks, spans, composition in the screen image) against a full
// recomposition of every shown window, over long random sequences of operations.
#include <random>
#include <vector>

#include "kernel_fixture.h"
#include "windows/detail/kernel_state.h"

namespace {

using kernel_test::KernelTest;
using namespace windows::detail;

// The screen as it must look: background, then every shown window from the bottom up.
std::string recompose() {
    // A cell is two bytes, character first and attribute second, in rows of 80 cells.
    std::string screen(platform::video_bytes, '\0');
    for (int i = 0; i < platform::video_rows * platform::video_columns; ++i) {
        screen[2 * i] = ' ';
        screen[2 * i + 1] = static_cast<char>(background_attribute());
    }
    auto put = [&](int row, int column, const uint8_t* c) {
        // Windows may hang over the screen's edge, and a frame lies one cell outside the interior:
        // a window at row 0 has its top border at row -1. Clipping cell by cell drops such parts.
        // Cell (2, 3) goes to bytes 326 and 327.
        if (row < 0 || row >= 25 || column < 0 || column >= 80) return;
        screen[(row * 80 + column) * 2] = static_cast<char>(c[0]);
        screen[(row * 80 + column) * 2 + 1] = static_cast<char>(c[1]);
    };
    // Later windows overwrite earlier ones, so following the chain upwards gives the right overlap
    // without any visibility test. Offset 0 ends the chain.
    for (uint16_t p = kernel.bottom; p != 0; p = rec(p)->above) {
        WindowRecord* r = rec(p);
        const int sr = r->screen_row, sc = r->screen_column, vr = r->view_rows, vc = r->view_columns;
        // A style alone is not enough: a window that found no memory for its frame keeps the style
        // but is shown without one.
        if (frame_style(r) != win_frame_none && r->frame_cells != 0) {
            // The frame cells are stored as a top row, a bottom row and one side cell shared by
            // both sides. With a view 10 columns wide a row takes 24 bytes, so the bottom starts
            // at byte 24 and the side cell is at 48.
            const uint8_t* top = at(r->frame_cells);
            const uint8_t* bottom = top + (vc + 2) * 2;
            const uint8_t* side = bottom + (vc + 2) * 2;
            for (int j = 0; j < vc + 2; ++j) {
                put(sr - 1, sc - 1 + j, top + 2 * j);
                put(sr + vr, sc - 1 + j, bottom + 2 * j);
            }
            for (int i = 0; i < vr; ++i) {
                put(sr + i, sc - 1, side);
                put(sr + i, sc + vc, side);
            }
        }
        // The view starts at the window's origin: with origin_row 4 its first line shows buffer
        // row 4.
        for (int i = 0; i < vr; ++i)
            for (int j = 0; j < vc; ++j) put(sr + i, sc + j, cell(r, r->origin_row + i, r->origin_column + j));
    }
    return screen;
}

// Collects the kernel's own screen image, 160 bytes a row, in the layout of video_copy so that the
// two compare directly.
std::string image_copy() {
    std::string image;
    for (int s = 0; s < 25; ++s) image.append(reinterpret_cast<const char*>(image_row(s)), 160);
    return image;
}

TEST_F(KernelTest, IncrementalDrawingMatchesAFullRecomposition) {
    // The picks below draw from 14 entries; keep that number in step with this list.
    const char* texts[] = {"hello", "\r\n", "line\nfeed", "\b\bX", "\tT", "\x1b[2J", "\x1b[K",
                           "\x1b[1;31mred", "\x1b[3;2Hpos", "\x1b@%role", "long text that wraps or not",
                           "\x1b[B\x1b[C*", "\x1b[s\x1b[u", "\n\n\n\n\n"};
    // Fixed seeds let a failing step be replayed with the same build.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        win_kernel_release();
        ASSERT_NE(win_kernel_init(kernel_test::window_memory), nullptr);
        // Matches the local updates flag, which starts as true.
        win_update_on();
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<int> windows;
        bool updates = true;
        for (int step = 0; step < 600; ++step) {
            const int op = pick(16);
            // The 0 is never used: with fewer than three windows the step creates one and ends.
            const int w = windows.empty() ? 0 : windows[static_cast<std::size_t>(pick(static_cast<int>(windows.size())))];
            if (windows.size() < 3 || op == 0) {
                // Nine windows of up to 40 x 100 cells could need 72000 bytes, more than there is,
                // so creation may be refused; a refused number is not kept. A new window is not
                // shown yet, so there is nothing to compare.
                if (windows.size() < 9) {
                    int n;
                    if (win_create(n, 1 + pick(40), 1 + pick(100)) == win_done) windows.push_back(n);
                }
                continue;
            }
            switch (op) {
                case 1: case 2: win_show(w); break;
                case 3: win_hide(w); break;
                // The ranges reach row 25 and column 80, one past the screen, to exercise
                // placement outside it.
                case 4: win_place(w, pick(26), pick(81), pick(12), pick(60)); break;
                case 5: case 6: win_puts(w, texts[pick(14)]); break;
                case 7: {
                    int rows, columns, cr, cc, options;
                    win_get_state(w, rows, columns, cr, cc, options);
                    win_goto(w, pick(rows), pick(columns));
                    break;
                }
                case 8: win_fill(w, pick(3) == 0 ? 0 : 'a' + pick(26), pick(16), pick(30), pick(8)); break;
                case 9: win_set_level(w, 1 + pick(255)); break;
                case 10: win_frame(w, pick(4)); break;
                case 11:
                    if (pick(2) == 0) win_title(w, "title");
                    else win_set_role(w, pick(16), pick(256));
                    if (pick(2) == 0) win_wrap_on(w); else win_wrap_off(w);
                    break;
                case 12:
                    if (updates) win_update_off(); else win_update_on();
                    updates = !updates;
                    break;
                case 13: win_frame_role(w, pick(16)); break;
                case 14:  // a batch on a held window, then brought up to date
                    win_hold(w);
                    win_puts(w, texts[pick(14)]);
                    win_fill(w, 'h', 1 + pick(15), 0, pick(8));
                    win_release(w);
                    win_refresh(w);
                    break;
                case 15:
                    if (pick(2) == 0) win_follow_off(w); else win_follow_on(w);
                    break;
            }
            // With updates off the display may lag behind the windows. The step that turns them on
            // again is compared, so it has to catch up with everything missed.
            if (!updates) continue;
            ASSERT_EQ(video_copy(), recompose()) << "step " << step << " op " << op << "\n"
                                                 << platform::testing::screen_dump();
            // The first check compares the display with the model, this one the image with the
            // display, so a fault in either copy is seen at the step that caused it.
            ASSERT_EQ(image_copy(), video_copy()) << "the screen image equals the display";
        }
    }
}

}  // namespace
