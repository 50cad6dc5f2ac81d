/*
 * Edits the character tables and ranges of a loaded section in memory and writes them back only
 * after a Y. redefine_screen loads the section and repeats lists_run, which turns the tables into
 * rows with redefinition_lines, shows a page of them and handles the keys; range_list takes over
 * for ranges. Both report whether something was changed, and that flag decides whether the save
 * question is asked. The prompts share windows::input_buffer, so each answer must be read before
 * the next prompt is shown.
 */
#include "drivers_utility/redefine_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "drivers_utility/ask_yes_no.h"
#include "drivers_utility/escape_codes_screen.h"
#include "drivers_utility/print_listing.h"
#include "drivers_utility/startup.h"
#include "drivers_utility/utility_state.h"
#include "platform/keyboard.h"
#include "windows/grid.h"
#include "windows/keys.h"
#include "windows/menu.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace pf = printer_files;

namespace {

namespace sc = platform::scan;

const char regular_title[] = "                  Regular  Characters               ";
const char bold_title[] = "                    Bold  Characters                ";
const char column_heading[] = "  Old Char  #   #  New char  ";
const char loading_message[] = "                      Loading  Character  Redefinitions                   ";
const char listing_heading[] = "Character Redefinitions";
const char view_help[] = "To View:Use Cursor Keys     [Enter]:Change     [ALT][P]:Print       [Esc]:Exit ";
const char* const range_names[pf::range_count] = {"( 0 -31 )", "(128-178)", "(179-218)", "(219-255)"};
constexpr char double_bar = '\xBA', half_block = '\xDD';
constexpr int max_screen_character = 254;
// PgUp and PgDn move by half of the visible rows.
constexpr int page_divisor = 2;

std::string format(const char* f, auto... args) {
    char text[128];
    // snprintf returns the length the full text would have, or a negative number on an error; the
    // clamp keeps the count within 0 to 127, so a cut text is never read past its end.
    int n = std::snprintf(text, sizeof text, f, args...);
    return std::string(text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

// Builds rows as the window's text would run: entries appended to the current row, line ends
// starting the next.
struct Rows {
    // Begins with one empty row, so that put has a row to append to from the start.
    std::vector<std::string> lines{std::string()};
    void put(const std::string& text) { lines.back() += text; }
    // With n = 2 the current row is ended and one blank row is left before the next text.
    void line_end(int n = 1) {
        for (int i = 0; i < n; ++i) lines.emplace_back();
    }
};

void heading(Rows& rows, const char* title) {
    rows.put(title);
    rows.line_end();
    // The column heading stands twice because two entries share a row.
    rows.put(std::string(column_heading) + column_heading);
    rows.line_end(2);
}

// A glyph byte for %c: the format would stop at a NUL, so the character is put in afterwards.
std::string entry(const char* f, int s, int p, char separator) {
    std::string text = format(f, 'S', s, p, 'P', separator);
    // 'S' and 'P' hold the places of the two characters. The first S is replaced before p goes in,
    // and P is sought from the end, so s = 'P' (80) or p = 'S' (83) cannot be mistaken for a
    // placeholder.
    text[text.find('S')] = static_cast<char>(s);
    text[text.rfind('P')] = static_cast<char>(p);
    return text;
}

// The lists in the redefinition window: a page of at most the window's rows from line top.
struct ListView {
    std::vector<std::string> lines;
    // Index in lines of the row shown at the window's row 0; redraw keeps it between 0 and the
    // start of the last full page.
    int top = 0;
};

void lists_write(int w, const ListView& view) {
    int rows = 0, columns = 0, row = 0, column = 0, options = 0;
    win_get_state(w, rows, columns, row, column, options);
    win_clear(w);
    const int end = std::min(static_cast<int>(view.lines.size()), view.top + rows);
    for (int i = view.top; i < end; ++i) {
        const std::string& line = view.lines[static_cast<std::size_t>(i)];
        // Sent raw and with its length, so that bytes such as 10 or 13 appear as characters
        // instead of acting as line ends.
        if (!line.empty())
            win_write(w, win_write_raw, 0, static_cast<int>(line.size()), 0, 0, line.c_str());
        // No line end follows the last row, as it would carry the cursor beyond the bottom of a
        // full window.
        if (i + 1 < end) win_puts(w, "\r\n");
    }
}

int window_rows(int w) {
    int rows = 0, columns = 0, row = 0, column = 0, options = 0;
    win_get_state(w, rows, columns, row, column, options);
    return rows;
}

int number_answer() { return std::atoi(windows::input_buffer); }

// The screen's lists over the tables, and the keys that view and change them, until Esc. True
// when anything was changed.
bool lists_run(pf::ControlsSection& section) {
    using namespace windows;
    const int slot = utility.redefinition_window_slot;
    const int w = slot_window(slot);
    if (w < 0) return false;
    help_line(loading_message);
    win_set_level(w, 255);
    form_window_place(slot, 5, 8, 15, 60);

    bool changed = false;
    ListView view;
    auto redraw = [&] {
        win_update_off();
        view.lines = redefinition_lines(section);
        // A cleared entry can shorten the list, so top is brought back to the last full page: 262
        // lines in a window of 120 rows allow at most 142, and a list that fits allows 0.
        view.top = std::clamp(view.top, 0, std::max(0, static_cast<int>(view.lines.size()) - window_rows(w)));
        lists_write(w, view);
        win_goto(w, 0, 0);
        win_update_on();
    };
    redraw();
    for (;;) {
        help_line(view_help);
        int scan = 0;
        const int c = read_key(scan);
        if (c == key::esc) break;
        if (c == 0 && scan == alt_p_scan) {
            // A list longer than the window is printed whole, not only the page the window holds.
            if (static_cast<int>(view.lines.size()) > window_rows(w))
                print_listing_rows(view.lines, listing_heading);
            else
                print_listing(slot, listing_heading);
            help_line(view_help);
            continue;
        }
        if (c == 0 && (scan == sc::up || scan == sc::down || scan == sc::page_up || scan == sc::page_down)) {
            int rows = 0, columns = 0, row = 0, column = 0, options = 0;
            int screen_row = 0, screen_column = 0, origin_row = 0, origin_column = 0, view_rows = 0, view_columns = 0;
            win_get_state(w, rows, columns, row, column, options);
            win_get_place(w, screen_row, screen_column, origin_row, origin_column, view_rows, view_columns);
            const bool down = scan == sc::down || scan == sc::page_down;
            const bool paging = scan == sc::page_up || scan == sc::page_down;
            // A list longer than the window: at the window's edge the page of lines moves on.
            const int step = paging ? view_rows / page_divisor : 1;
            const int lines = static_cast<int>(view.lines.size());
            // Scrolling has two stages: the visible part moves within the window, and the window's
            // page moves within the list. With 120 window rows and 15 visible, the page moves on
            // only when the origin has reached row 105 and lines remain beyond the page.
            if (down && origin_row + view_rows >= rows && view.top + rows < lines) {
                view.top = std::min(view.top + step, lines - rows);
                win_update_off();
                lists_write(w, view);
                // The cursor goes to the last row so that the view stays at the bottom after the
                // window was cleared and rewritten.
                win_goto(w, rows - 1, 0);
                win_update_on();
                continue;
            }
            if (!down && origin_row == 0 && view.top > 0) {
                view.top = std::max(view.top - step, 0);
                win_update_off();
                lists_write(w, view);
                win_goto(w, 0, 0);
                win_update_on();
                continue;
            }
            if (paging) {
                grid_page(slot, down ? 1 : 0, page_divisor);
            } else {
                // The grid position is first set to the visible edge in the direction of travel,
                // so that one step moves beyond that edge instead of walking through the visible
                // rows.
                grid_sync(slot, down ? origin_row + view_rows - 1 : origin_row, 0);
                grid_move(slot, scan, grid_wrap_none);
            }
            continue;
        }
        if (c != key::enter) {
            sound_wrong_key();
            continue;
        }

        const int status = status_window();
        bool cancelled = false;
        // Asks again for '3' and higher characters; of those let through, '2' opens the ranges and
        // the rest go on to the single-character questions.
        for (;;) {
            if (prompt_key(status, " Select -  1:Single Character   2:Range of Characters  ", nullptr) == 0) {
                cancelled = true;
                break;
            }
            if (static_cast<unsigned char>(input_buffer[0]) < '3') break;
        }
        // Edits made before this point remain in section and are still reported through changed.
        if (cancelled) break;  // Esc ends the screen
        if (input_buffer[0] == '2') {
            // range_list stands on the left of || because it would not be called at all once
            // changed is true.
            changed = range_list(section) || changed;
            redraw();
            continue;
        }
        // A cancelled prompt or a character above '3' gives up this entry and returns to the lists
        // with the tables unchanged.
        if (prompt_key(status, " Select -  1:Regular character  2:Bold character  3:Both  ", nullptr) == 0 ||
            static_cast<unsigned char>(input_buffer[0]) > '3') {
            redraw();
            continue;
        }
        const int kind = input_buffer[0] - '0';
        if (prompt_input(status, "  Enter the OLD  Ascii # to Redefine (screen character) :", nullptr,
                         number_chars, 3, "") == 0) {
            redraw();
            continue;
        }
        int s = number_answer();
        // An answer such as 300 lands in entry 0, which redefinition_lines does not list since it
        // starts at 1.
        if (s < 1 || s > max_screen_character) s = 0;  // entry 0 is never saved
        if (prompt_input(status, "  Enter the NEW Ascii # (Printed),(Enter 0 to clear) : ", nullptr,
                         number_chars, 3, "") == 0) {
            redraw();
            continue;
        }
        int p = number_answer();
        // Beyond the character set a blank is printed (a negative number too: it has no character).
        if (p > max_screen_character || p < 0) p = ' ';
        changed = true;
        const auto index = static_cast<std::size_t>(s);
        // Kind 2 writes the bold table alone, 3 writes both, and the remaining case writes the
        // regular table alone.
        if (kind == 2) {
            section.bold[index] = static_cast<uint16_t>(p);
        } else {
            section.regular[index] = static_cast<uint16_t>(p);
            if (kind == 3) section.bold[index] = static_cast<uint16_t>(p);
        }
        redraw();
    }
    win_set_level(w, 100);
    win_hide(w);
    return changed;
}

}  // namespace

std::vector<std::string> redefinition_lines(const pf::ControlsSection& section) {
    Rows rows;
    heading(rows, regular_title);
    // Counts the entries listed, not the characters passed, so pairs fill up without gaps
    // whichever characters are redefined.
    int k = 0;
    for (int s = 1; s <= max_screen_character; ++s) {
        const int p = section.regular[static_cast<std::size_t>(s)];
        if (p == 0) continue;
        // The first entry of a pair ends in the double bar that separates the columns, the second
        // in a blank; the row ends after the second.
        rows.put(entry("     %c     %-3d\263 %-3d   %c     %c", s, p, k % 2 == 0 ? double_bar : ' '));
        if (++k % 2 == 0) rows.line_end();
    }
    // After an odd number of entries this ends the half-filled row and leaves one blank row; after
    // an even number, two blank rows. A full table thus has 3 + 127 + 2 + 3 + 127 = 262 rows.
    rows.line_end(2);
    heading(rows, bold_title);
    k = 0;
    for (int s = 1; s <= max_screen_character; ++s) {
        const int p = section.bold[static_cast<std::size_t>(s)];
        if (p == 0) continue;
        rows.put(entry("     %-1c     %-3d\263 %-3d   %-1c     %c", s, p, double_bar));
        if (++k % 2 == 0) rows.line_end();
    }
    // A completed pair has already opened a new row; it is dropped so that it does not count as a
    // line when scrolling or printing.
    if (rows.lines.back().empty()) rows.lines.pop_back();
    return rows.lines;
}

std::string range_heading() {
    return std::string(" Ascii Ranges ") + half_block + "Reg:   #   Char " + half_block + "Bld:   #   Char ";
}

std::string range_item_text(int k, const pf::RangeRedefinition& r) {
    const char* name = range_names[k - 1];
    // An unused range keeps the same column bars but shows no numbers or characters.
    if (r.in_use == 0)
        return format("%d.%9s   \335    \272     \263     \335    \272     \263    ", k, name);
    // Numbers are kept as typed (a sign included); the characters shown are their low bytes.
    const int regular = static_cast<int16_t>(r.regular), bold = static_cast<int16_t>(r.bold);
    std::string text = format("%d.%9s   \335    \272 %3d \263  %c  \335    \272 %3d \263  %c", k, name,
                              regular, 'R', bold, 'B');
    // The search starts behind the digit, the dot and the nine-character name, and finds the 'R'
    // placeholder; the bold placeholder is the last character of the text.
    text[text.find('R', 2 + 9)] = static_cast<char>(r.regular & 0xFF);
    text.back() = static_cast<char>(r.bold & 0xFF);
    return text;
}

bool range_list(pf::ControlsSection& section) {
    using namespace windows;
    bool chosen = false;
    for (;;) {
        // The menu is built anew on each pass, so a range changed in the last pass shows its new
        // values.
        menu_begin(range_list_menu, range_heading().c_str());
        const int w = menu_window(range_list_menu);
        for (int k = 1; k <= pf::range_count; ++k) {
            // Written as glyphs over the item, so a control character shows its picture.
            const std::string text = range_item_text(k, section.ranges[static_cast<std::size_t>(k - 1)]);
            // The menu gets an empty item to select, and the visible text is then drawn on row k
            // of its window.
            menu_add(range_list_menu, "");
            win_write(w, win_write_at | win_write_raw, 0, static_cast<int>(text.size()), k, 0, text.c_str());
        }
        const int k = menu_run(range_list_menu, pf::range_count, 1, 0, no_preset_key, nullptr);
        if (k == 0) return chosen;
        // Set as soon as a range is picked, even if the prompt that follows is cancelled.
        chosen = true;
        pf::RangeRedefinition& r = section.ranges[static_cast<std::size_t>(k - 1)];
        const int status = status_window();
        const std::string regular = std::to_string(static_cast<int16_t>(r.regular));
        if (prompt_input(status, "[Enter] REGULAR Character (Ascii Value),(Enter 0 to clear) : ", nullptr,
                         number_chars, 3, regular.c_str()) == 0)
            continue;
        // Tested on the first character typed, so both 0 and 05 reset the whole range, bold
        // included.
        if (input_buffer[0] == '0') {
            r = pf::RangeRedefinition{};
            continue;
        }
        const auto typed = static_cast<uint16_t>(number_answer());
        // The bold value starts equal to the regular one: it becomes the default of the next
        // prompt and stays if that prompt is cancelled. The last field gets one bit per range, 4
        // for k = 1 up to 32 for k = 4.
        r = {255, typed, typed, static_cast<uint16_t>(1 << (k + 1))};
        const std::string bold = std::to_string(static_cast<int16_t>(r.bold));
        if (prompt_input(status, "[Enter] BOLD Character (Ascii Value),(Enter 0 to clear) : ", nullptr,
                         number_chars, 3, bold.c_str()) == 0)
            continue;
        // A zero for bold resets the regular character too, leaving the range unused.
        if (input_buffer[0] == '0')
            r = pf::RangeRedefinition{};
        else
            r.bold = static_cast<uint16_t>(number_answer());
    }
}

int redefine_screen() {
    LoadedSection s;
    if (!section_load(s)) return 0;
    bool changed = false;
    for (;;) {
        // Earlier changes are carried along: after Esc at the question, leaving the lists again
        // without a new edit still asks. lists_run stands first so that it runs every time.
        changed = lists_run(s.view.section) || changed;
        if (!changed) return 0;
        const int answer = ask_yes_no(" Save these Redefinitions ? <Y/N> : ");
        if (answer == windows::key::esc) continue;
        // Any answer other than Y drops the edited copy, leaving the stored section as it was.
        if (answer == 'Y') section_save(s);
        return 0;
    }
}

}  // namespace drivers_utility
