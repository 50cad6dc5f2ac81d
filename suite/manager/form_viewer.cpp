/*
 * Reads a form file as text, cuts it into lines and lets the user move a 20 by 76 view over them
 * until Esc. The lines are cut once and stay unchanged; moving changes only the first line and
 * first column shown. Vertical moves scroll the window one row and draw the row that came free,
 * while sideways moves draw all rows again. Each mover returns false at an edge, which ends the
 * loops behind the paging, Home and End keys.
 */
#include "suite/manager/form_viewer.h"

#include <algorithm>

#include "common/safe_file.h"
#include "common/text.h"
#include "platform/dos_stream.h"
#include "screen/message.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/catalogue/form_list.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace manager {

namespace {

constexpr std::size_t line_max = 254;
constexpr int text_rows = 20;
constexpr int text_columns = 76;

struct Viewer {
    Window* window;
    const std::vector<std::string>& lines;
    int top = 0;         // first line shown
    int offset = 0;      // first column shown
    int max_offset = 0;  // longest line - 76, at least 0
    int attribute = 0;

    // Window row r (0..19) from the line it shows.
    void draw_row(int r) const {
        // Starting from blanks wipes what the row held before. The offset test below also keeps
        // substr from throwing when a line ends left of the view.
        std::string shown = blank_fill(text_columns);
        const std::size_t n = static_cast<std::size_t>(top + r);
        if (n < lines.size() && static_cast<std::size_t>(offset) < lines[n].size())
            overlay_text(shown, lines[n].substr(static_cast<std::size_t>(offset), text_columns));
        popup_print(window, 1 + r, 1, shown, attribute);
    }
    void redraw() const {
        for (int r = 0; r < text_rows; ++r) draw_row(r);
    }
    bool down() {
        if (static_cast<std::size_t>(top + text_rows) >= lines.size()) return false;
        popup_scroll(window, 1, attribute, 1, 1, text_rows, text_columns, 0);
        ++top;
        draw_row(text_rows - 1);
        return true;
    }
    bool up() {
        if (top == 0) return false;
        popup_scroll(window, 1, attribute, 1, 1, text_rows, text_columns, 1);
        --top;
        draw_row(0);
        return true;
    }
    bool shift(int by) {
        const int to = std::clamp(offset + by, 0, max_offset);
        if (to == offset) return false;
        offset = to;
        redraw();
        return true;
    }
};

std::vector<std::string> read_lines(const std::string& path) {
    std::string text;
    safe_read_text(path, text);  // one that cannot be read shows nothing
    return form_text_lines(text);
}

}  // namespace

std::vector<std::string> form_text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t feed = text.find('\n', at);
        const std::size_t end = feed == std::string::npos ? text.size() : feed;
        // A line of 300 characters gives pieces of 254 and 46. The feed is skipped once its line
        // is used up, so a line of exactly 254 leaves no empty line behind it.
        const std::size_t n = std::min(end - at, line_max);
        lines.push_back(text.substr(at, n));
        at += n;
        if (at == end && feed != std::string::npos) ++at;
    }
    return lines;
}

void view_form(const std::string& directory, const std::string& name) {
    // A catalogued name that names no file of the directory shows nothing.
    if (!form_name_is_plain(name)) return;
    std::string plain = name;
    trim(plain, 3);
    std::string path = directory;
    dir_slash(path, true);
    const std::vector<std::string> lines = read_lines(path + plain + ".frm");
    if (lines.empty()) return;

    const int attribute = screen_colour(2);
    const PopupWindow window(22, 78, 2, attribute, nullptr, attribute);
    if (!window) return;
    const ShownMessage legend(" Use the arrow keys to scroll form...                                ESC=Exit", 0x1B);
    std::size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    // The length becomes an int before 76 is taken off, so a longest line of 40 gives -36 and then
    // 0 instead of wrapping round; 100 gives 24.
    Viewer v{window.get(), lines, 0, 0, std::max(0, static_cast<int>(longest) - text_columns), attribute};
    v.redraw();
    popup_show(window.get(), 1, 1);

    for (int key = wait_key(); key != key_esc; key = wait_key()) {
        switch (key) {
        case key_down: v.down(); break;
        case key_up: v.up(); break;
        case key_page_down:
            // Going line by line stops at the edge: from top 0 in 30 lines the view moves 10, not
            // 20.
            for (int i = 0; i < text_rows && v.down(); ++i) {}
            break;
        case key_page_up:
            for (int i = 0; i < text_rows && v.up(); ++i) {}
            break;
        case key_ctrl_end: while (v.down()) {} break;
        case key_ctrl_home: while (v.up()) {} break;
        case key_right: v.shift(1); break;
        case key_left: v.shift(-1); break;
        case key_end: while (v.shift(1)) {} break;
        case key_home: while (v.shift(-1)) {} break;
        default: break;
        }
    }
}

}  // namespace manager
