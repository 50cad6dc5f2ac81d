/*
 * Lets the user tag drivers in a scrolling list and hands the tagged paths to install_merge.
 * install_printers prints the fixed parts of two popups, scans the drivers and, if there are some,
 * starts a key loop working on one Selection, which holds the scroll position, the highlight and
 * the tag count. Esc leads into a chain of questions whose outcome either returns to the list with
 * its tags intact or ends the loop. Prompts are stacked on the bottom row and come off when their
 * stack goes out of scope, before the popups are hidden.
 */
#include "suite/install/install_screen.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "screen/keys.h"
#include "screen/msgline.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/install/driver_list.h"
#include "suite/install/merge.h"

using namespace screen;

namespace install {

namespace {


constexpr int first_list_row = 3;
constexpr int visible_lines = 13;
// The same codes as \xFB and \xB3 in the list header, so the marks line up under it.
constexpr unsigned char tick = 251;
constexpr unsigned char bar = 179;

constexpr const char* no_drivers_text =
    "  No Printer Drivers Found!!!                          ...Strike any key    ";
constexpr const char* select_text =
    "  ENTER=Select Printer                                    ESC=Install & Exit";
constexpr const char* exit_text =
    "                                                                    ESC=Exit";
constexpr const char* use_list_text =
    "  Use This List Y/N? :                                              ESC=Exit";
constexpr const char* add_text =
    "  Add Printer(s) to Current Driver Set Y/N? :                       ESC=Exit";
constexpr const char* overwrite_text =
    "  Overwrite Current Driver Set Y/N? :                               ESC=Exit";
constexpr const char* nothing_text =
    "  NO PRINTERS UPDATED/INSTALLED                                             ";
constexpr const char* strike_key = "...Strike any key";
constexpr int strike_key_column = 54;

// Message lines stacked on row 24; the last shown is on top. Each is taken off again in reverse
// order, so the row always comes back as it was.
class MessageStack {
public:
    // Takes the lines down on every way out, so run_selection can return in the middle of the
    // questions.
    ~MessageStack() { pop_to(0); }
    bool push(const std::string& text) {
        MessageLine* line = msgline_create(24, 80, screen_colour(7));
        if (line == nullptr) return false;
        msgline_set(line, text);
        if (msgline_show(line) != 0) {
            msgline_free(line);
            return false;
        }
        lines_.push_back(line);
        return true;
    }
    void pop_to(std::size_t depth) {
        while (lines_.size() > depth) {
            msgline_hide(lines_.back());
            msgline_free(lines_.back());
            lines_.pop_back();
        }
    }
    std::size_t depth() const { return lines_.size(); }

private:
    std::vector<MessageLine*> lines_;
};

// Shows a message until a key is pressed.
void show_and_wait(MessageStack& messages, const std::string& text) {
    // Only the line pushed here is popped; prompts already stacked stay. If the push fails there
    // is no wait, since the user would see nothing to answer.
    std::size_t depth = messages.depth();
    if (messages.push(text)) wait_key();
    messages.pop_to(depth);
}

// Refers to the caller's entries, which must outlive it and must not be empty: the clamps need a
// last entry to stop at. The tag count starts at 0 to match freshly scanned entries, and toggle
// keeps the two in step.
struct Selection {
    Window* list;
    Window* panel;
    std::vector<DriverEntry>& entries;
    int top = 0;      // first visible entry
    int current = 0;  // entry of the highlighted line
    int tagged = 0;

    int count() const { return static_cast<int>(entries.size()); }

    // Entry i must be among the visible lines, as its row is counted from top. The name follows
    // four cells: blank, tick, blank, bar.
    void draw_line(int i) {
        std::string line = "    " + entries[static_cast<std::size_t>(i)].display_name;
        line[3] = static_cast<char>(bar);
        if (entries[static_cast<std::size_t>(i)].tagged) line[1] = static_cast<char>(tick);
        popup_print(list, first_list_row + i - top, 1, line, screen_colour(i == current ? 7 : 5));
    }
    void draw() {
        for (int i = top; i < std::min(count(), top + visible_lines); ++i) draw_line(i);
    }
    // The blank after the number wipes the old second digit when the count falls from 10 to 9.
    void draw_count() { popup_print(panel, 4, 4, std::to_string(tagged) + " ", screen_colour(5)); }

    // Moves the current line, scrolling so that it stays visible.
    void move_to(int i) {
        // Top moves only as far as needed: with top 0, going to entry 13 makes top 1, so the entry
        // shows on the last of the 13 lines.
        current = std::clamp(i, 0, count() - 1);
        if (current < top) top = current;
        if (current >= top + visible_lines) top = current - visible_lines + 1;
        draw();
    }
    // Scrolls the list by up to n lines (negative: up), the current line moving along.
    void scroll(int n) {
        // With 20 entries the last top is 7. Page Down from top 0, entry 2 moves both by 7, to top
        // 7, entry 9, keeping the highlight on the same row. A second Page Down cannot scroll, so
        // n moves the highlight instead and the clamp stops it at entry 19.
        int last_top = std::max(0, count() - visible_lines);
        int new_top = std::clamp(top + n, 0, last_top);
        int moved = new_top - top;
        top = new_top;
        current = std::clamp(current + (moved != 0 ? moved : n), top, std::min(count(), top + visible_lines) - 1);
        draw();
    }

    // At the limit of 99 an untagged entry stays untagged, but the highlight still moves on, so
    // repeated Enter runs down the list.
    void toggle() {
        DriverEntry& e = entries[static_cast<std::size_t>(current)];
        if (e.tagged) {
            e.tagged = false;
            --tagged;
        } else if (tagged < tagged_max) {
            e.tagged = true;
            ++tagged;
        }
        draw_count();
        draw_line(current);
        move_to(current + 1);
    }

    // List order is also the order of the merge: when the slots run out, it is the later drivers
    // that are left out.
    std::vector<std::string> tagged_paths() const {
        std::vector<std::string> paths;
        for (const DriverEntry& e : entries)
            if (e.tagged) paths.push_back(e.path);
        return paths;
    }
};

// Reads keys until one of the answers arrives.
int read_answer(std::initializer_list<int> answers, bool any_key) {
    for (;;) {
        int key = wait_key();
        if (any_key || std::find(answers.begin(), answers.end(), key) != answers.end()) return key;
    }
}

enum class Question { back_to_list, no_install, merged };

// The install question dialogue after Esc; merges when the user says so.
Question install_question(Selection& s, MessageStack& messages) {
    // With nothing tagged the questions are skipped. A prompt that cannot be shown counts as no
    // install, so no key is taken as the answer to an unseen question.
    if (s.tagged == 0) return Question::no_install;
    if (!messages.push(use_list_text)) return Question::no_install;
    int key = read_answer({'Y', 'y', 'N', 'n', key_esc}, false);
    if (key == key_esc) return Question::no_install;
    if (key == 'N' || key == 'n') return Question::back_to_list;

    int mode = merge_add;
    if (!messages.push(add_text)) return Question::no_install;
    key = read_answer({}, true);
    // N here does not end the dialogue but offers overwriting, which goes ahead only on Y.
    if (key == 'N' || key == 'n') {
        if (!messages.push(overwrite_text)) return Question::no_install;
        key = read_answer({'Y', 'y', 'N', 'n', key_esc}, false);
        if (key != 'Y' && key != 'y') return Question::no_install;
        mode = merge_overwrite;
    } else if (key != 'Y' && key != 'y') {
        return Question::back_to_list;
    }

    MergeReport report;
    int result = install_merge(mode, s.tagged_paths(), report);
    for (const std::string& m : report.messages) show_and_wait(messages, merge_message_text(m));
    // A merge that ran out of slots counts as merged too; its report has already told the user.
    return result == merge_nothing ? Question::no_install : Question::merged;
}

void run_selection(Selection& s) {
    MessageStack messages;
    if (!messages.push(select_text)) return;
    s.draw();
    if (popup_show(s.list, 5, 8) != 0) return;
    for (;;) {
        int key = wait_key();
        switch (key) {
        case key_enter: s.toggle(); break;
        case key_down: s.move_to(s.current + 1); break;
        case key_up: s.move_to(s.current - 1); break;
        case key_page_down: s.scroll(visible_lines); break;
        case key_page_up: s.scroll(-visible_lines); break;
        case key_ctrl_end: s.move_to(s.count() - 1); break;
        case key_ctrl_home: s.move_to(0); break;
        case key_esc: {
            messages.push(exit_text);
            Question q = install_question(s, messages);
            if (q == Question::back_to_list) {
                // Depth 1 leaves just the select prompt, pushed first, and the loop goes on.
                messages.pop_to(1);
                break;
            }
            // The line needs the pause to be read, because returning takes it off the row.
            if (q == Question::no_install && messages.push(nothing_text)) platform::clock_sleep_ms(1000);
            return;
        }
        default: break;
        }
    }
}

}  // namespace

std::string merge_message_text(const std::string& message) {
    std::string text(5, ' ');
    for (char c : message)
        if (c != '\n') text += c;
    // The key prompt always ends the row: a message too long for both is cut before it.
    const std::size_t prompt_size = std::string_view(strike_key).size();
    // The prompt has 17 characters, so the text is cut to 62; with one blank the prompt then
    // starts at column 63 and ends exactly at 80. A text of 30 is padded to column 54 instead.
    text.resize(std::min(text.size(), 80 - prompt_size - 1));
    const std::size_t column = std::max<std::size_t>(strike_key_column, text.size() + 1);
    return text + std::string(column - text.size(), ' ') + strike_key;
}

int install_printers() {
    const int role5 = screen_colour(5);
    Window* list = popup_create(17, 35, 2, role5, nullptr, role5);
    Window* panel = popup_create(6, 22, 1, role5, nullptr, role5);
    if (list == nullptr || panel == nullptr) {
        popup_free(list);
        popup_free(panel);
        return 1;
    }
    std::string header = " \xFB \xB3  Printer Driver Name          ";
    std::string rule = "\xC4\xC4\xC4\xC5" + std::string(31, '\xC4');
    popup_print(list, 1, 1, header, role5);
    popup_print(list, 2, 1, rule, role5);
    popup_print(panel, 1, 1, "   Current Driver   ", role5);
    popup_print(panel, 2, 1, "    Set Contains    ", role5);
    popup_print(panel, 3, 1, std::string(20, '\xC4'), role5);
    popup_print(panel, 4, 1, "        Drivers     ", role5);

    std::vector<DriverEntry> entries = driver_list_scan();
    int result = 1;
    if (entries.empty()) {
        MessageStack messages;
        show_and_wait(messages, no_drivers_text);
    } else {
        Selection s{list, panel, entries};
        s.draw_count();
        if (popup_show(panel, 16, 50) == 0) {
            run_selection(s);
            // Set whatever the user chose: 0 does not mean that a printer was installed.
            result = 0;
        }
    }
    popup_hide(list);
    popup_hide(panel);
    popup_free(list);
    popup_free(panel);
    return result;
}

}  // namespace install
