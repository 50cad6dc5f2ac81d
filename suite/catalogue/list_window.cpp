/*
 * Shows the row table in the Form Listing window and lets the user move, tag and choose in it. The
 * list holds the state: top is the first visible row and current the selected form row, and the
 * movement functions change these and draw what scrolling uncovers. The browse loop takes the
 * highlight off before a key moves the selection and puts it back afterwards. Before it acts on a
 * form it reloads a list whose catalogue has changed, which replaces rows and entries, so pointers
 * are fetched from the list again. The prompts change the settings and the status panel but do not
 * reload the list.
 */
#include "suite/catalogue/list_window.h"

#include <cstdio>

#include "common/text.h"
#include "screen/help.h"
#include "screen/message.h"
#include "screen/msgline.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/catalogue/catalogue.h"

using namespace common;
using namespace screen;

namespace catalogue {

namespace {

constexpr int selected_role = 7;

bool has_rows(const FormList& list) { return list.rows != nullptr && list.row_count > 0; }

// Draws row i at its window row (when visible) in its own attribute, or in attribute when given.
void draw_row(FormList& list, int i, int attribute = -1) {
    // Window rows count from 1: with top 5, row 7 stands at window row 3. Rows outside the window
    // are skipped, so callers need not check visibility.
    const int window_row = i - list.top + 1;
    if (list.window == nullptr || window_row < 1 || window_row > list_visible_rows) return;
    int own = list_window_attribute;
    if (list.rows != nullptr && i >= 0 && i < list.row_count)
        own = is_form_status(list.rows[i].status) ? list_form_attribute : list_group_attribute;
    popup_print(list.window, window_row, 1, list_row_text(list, i), attribute < 0 ? own : attribute);
}

// One line: direction 0 moves the rows up (the next row comes in at the bottom), 1 down.
void scroll_one(FormList& list, int direction) {
    // Moves the text already on screen, so that a single row has to be drawn, and perhaps read
    // from the catalogue, for each step.
    if (list.window != nullptr)
        popup_scroll(list.window, 1, list_window_attribute, 1, 1, list_visible_rows, row_width, direction);
    if (direction == 0) {
        // top must change before the draw, because draw_row works out the window row from it.
        ++list.top;
        draw_row(list, list.top + list_visible_rows - 1);
    } else {
        --list.top;
        draw_row(list, list.top);
    }
}

// Scrolls until row i is visible.
void bring_into_view(FormList& list, int i) {
    while (i < list.top) scroll_one(list, 1);
    while (i - list.top >= list_visible_rows) scroll_one(list, 0);
}

void put_value(int row, int width, const std::string& value) {
    // Padding to the field's width wipes what a longer earlier value left behind.
    std::string text = blank_fill(width);
    overlay_text(text, value);
    put_text(row, 69, text, 0x1F);
}

}  // namespace

Window* list_window_create() {
    return popup_create(22, 58, 2, list_window_attribute, "Form Listing", list_window_attribute);
}

int list_next_form_row(const FormList& list, int i) {
    if (!has_rows(list)) return -1;
    // A negative i starts at row 0; otherwise the search begins after i, so the row given is never
    // the answer. It does not wrap round.
    for (int r = i < 0 ? 0 : i + 1; r < list.row_count && list.rows[r].status != status_no_row; ++r)
        if (is_form_status(list.rows[r].status)) return r;
    return -1;
}

int list_previous_form_row(const FormList& list, int i) {
    if (!has_rows(list)) return -1;
    // i itself is excluded and may lie past the table: it is brought down to row_count, so the
    // search then starts at the last row. list_to_end relies on this for a list shorter than the
    // window.
    for (int r = (i > list.row_count ? list.row_count : i) - 1; r >= 0; --r)
        if (is_form_status(list.rows[r].status)) return r;
    return -1;
}

std::string list_row_text(const FormList& list, int i) {
    // Rows outside the table give blanks, which is how a redraw clears the window below a short
    // list.
    if (list.rows == nullptr || i < 0 || i >= list.row_count || list.rows[i].status == status_no_row)
        return blank_fill(row_width);
    const ListRow& row = list.rows[i];
    if (!is_form_status(row.status)) return *row.text;
    CatalogueHead head;
    // The status is tested first, because a form on disk only has no record and the catalogue may
    // not be open. The head is read anew each time a row's text is made; if that fails, the row
    // falls back on the entry.
    const bool catalogued = row.status != status_disk_only &&
                            catalogue_read_head(list.catalogue, row.entry->record, head);
    return form_row_text(*row.entry, catalogued ? &head : nullptr, row.tagged != 0);
}

void list_redraw(FormList& list) {
    for (int i = 0; i < list_visible_rows; ++i) draw_row(list, list.top + i);
}

void list_home(FormList& list) {
    list.top = 0;
    // Row 0 is a group heading in any table that was built, so searching after it misses no form.
    // Nothing is drawn here; callers redraw.
    list.current = list_next_form_row(list, 0);
}

void list_down(FormList& list) {
    const int n = list_next_form_row(list, list.current);
    // On the last form the selection stays where it is.
    if (n < 0) return;
    bring_into_view(list, n);
    list.current = n;
}

void list_up(FormList& list) {
    const int p = list_previous_form_row(list, list.current);
    // Above the first form there are only heading rows; scrolling to the top brings them into view
    // while the selection stays.
    if (p < 0) {
        while (list.top > 0) scroll_one(list, 1);
        return;
    }
    bring_into_view(list, p);
    list.current = p;
}

void list_to_end(FormList& list) {
    while (list.top + list_visible_rows < list.row_count) scroll_one(list, 0);
    // Looks upwards from the window's lower edge, passing the end line and the group's bottom rule
    // to reach the last form.
    const int p = list_previous_form_row(list, list.top + list_visible_rows);
    if (p >= 0) list.current = p;
}

void list_highlight(FormList& list) {
    if (has_rows(list) && list.current >= 0) draw_row(list, list.current, screen_colour(selected_role));
}

void list_unhighlight(FormList& list) {
    // Draws the row in its own attribute, so it has to run while current still names the
    // highlighted row.
    if (has_rows(list) && list.current >= 0) draw_row(list, list.current);
}

void list_toggle_tag(FormList& list) {
    if (!has_rows(list) || list.current < 0) return;
    list.rows[list.current].tagged ^= 1;
    // This draw drops the highlight; the browse loop sets it again through show.
    draw_row(list, list.current);
}

void list_tag_all(FormList& list, bool tagged) {
    // Group rows get the flag too, though their text ignores it. Nothing is redrawn here.
    for (int i = 0; list.rows != nullptr && i < list.row_count; ++i) list.rows[i].tagged = tagged ? 1 : 0;
}

void status_panel_labels() {
    scroll_region(0, 0x1F, 1, 0, 23, 79, 0);
    scroll_region(0, 0x09, 0, 0, 1, 79, 0);
    put_text(0, 0, "Current Directory:", 0x09);
    put_text(0, 56, "Quillpad's Forms Manager", 0x0C);
    const std::pair<int, const char*> labels[] = {
        {14, "Filter:"}, {15, "Sort By:"}, {17, "Forms:"}, {19, "Disksize:"}, {21, "Free:"}};
    // Labels start at column 60 and the values at column 69, on the same rows that
    // status_panel_values uses.
    for (const auto& [row, text] : labels) put_text(row, 60, text, 0x1B);
}

void status_panel_values(const ListSettings& settings) {
    // A copy, so that changing the final backslash for display leaves the settings alone.
    std::string directory = settings.directory;
    dir_slash(directory, false);
    std::string shown = blank_fill(35);
    overlay_text(shown, directory);
    put_text(0, 21, shown, 0x0E);
    put_value(14, 8, settings.filter);
    put_value(15, 9, settings.sort_key);
    char number[32];
    std::snprintf(number, sizeof number, "%9d", settings.form_count);
    put_text(17, 69, number, 0x1F);
    std::snprintf(number, sizeof number, "%9lu", settings.disk_size);
    put_text(19, 69, number, 0x1F);
    std::snprintf(number, sizeof number, "%9lu", settings.free);
    put_text(21, 69, number, 0x1F);
}

bool list_refresh(FormList& list) {
    if (list.settings == nullptr || !forms_changed(list)) return true;
    // The name is copied out before the load, which frees the entry and the row it comes from. top
    // is saved for the same reason, as freeing the rows resets it to 0.
    std::string name;
    if (has_rows(list) && list.current >= 0 && list.rows[list.current].entry != nullptr)
        name = copy_upper_trim(list.rows[list.current].entry->name);
    const int top = list.top;
    ListSettings& settings = *list.settings;
    forms_load(settings, list);
    list_build_rows(list, settings);
    list_home(list);
    int found = -1;
    // The form may have moved to another group and so to another row; the first row with the same
    // name is taken.
    for (int i = 0; has_rows(list) && i < list.row_count && found < 0; ++i)
        if (is_form_status(list.rows[i].status) && copy_upper_trim(list.rows[i].entry->name) == name) found = i;
    if (found >= 0) {
        list.current = found;
        // The window stays put when the form is still inside it: with top 10, row 12 keeps top at
        // 10, while row 7 becomes the new top.
        list.top = found >= top && found < top + list_visible_rows ? top : found;
    }
    list_redraw(list);
    status_panel_values(settings);
    // False tells the caller that the selected form is gone and current now names another form or
    // none, so an action meant for it must not run.
    return found >= 0;
}

int list_browse(FormList& list, int mode, const BrowseActions& actions) {
    if (!has_rows(list) || list_next_form_row(list, -1) < 0) return 27;
    auto show = [&] {
        // Viewing categories checks for changes at each step, because it shows catalogue data for
        // the selected form; the other modes check on Enter, when they have an action to run.
        if (mode == browse_view_categories) list_refresh(list);
        list_highlight(list);
        if (mode == browse_view_categories && actions.show_categories && list.current >= 0)
            actions.show_categories(list, *list.rows[list.current].entry);
    };
    auto clear = [&] {
        if (mode == browse_view_categories && actions.clear_categories) actions.clear_categories(list);
    };
    show();
    int result = 27;
    for (;;) {
        const int key = wait_key();
        if (key == key_esc) break;
        // Both run before the key is handled, while current is still the row they were drawn for.
        list_unhighlight(list);
        clear();
        bool leave = false;
        if (key == key_enter) {
            if (mode == browse_tag) {
                list_toggle_tag(list);
                list_down(list);
            } else if (mode == browse_view_categories) {
                list_down(list);
            } else if (actions.enter && list.current >= 0 && list_refresh(list) && list.current >= 0) {
                // The entry is looked up after list_refresh, which may have replaced it.
                // Reorganize and load/edit end the loop with the action's result; in other modes
                // browsing goes on.
                const int r = actions.enter(list, *list.rows[list.current].entry);
                if (mode == browse_reorganize || mode == browse_load_edit) {
                    result = r;
                    leave = true;
                }
            }
        } else if (key == key_f1) {
            if (mode == browse_tag) {
                // F1 ends tagging with key_f1 as the result, while Esc leaves it at 27.
                result = key_f1;
                leave = true;
            }
        } else if (key == key_alt_h) {
            static const int topics[] = {24, 7, 14, 17};
            // Indexed by mode, hence the range check: mode 0 opens topic 24, mode 3 topic 17.
            if (mode >= 0 && mode <= 3) help_show(topics[mode]);
        } else if (key == key_up) {
            list_up(list);
        } else if (key == key_down) {
            list_down(list);
        } else if (key == key_ctrl_home) {
            list_home(list);
            list_redraw(list);
        } else if (key == key_ctrl_end) {
            list_to_end(list);
        }
        // Leaves before show, so the list is not refreshed or highlighted again after the final
        // action.
        if (leave) break;
        show();
    }
    clear();
    return result;
}

void list_scroll_view(FormList& list) {
    const ShownMessage line(" \x18=UP  \x19=Down CTRL+HOME=Top of List  CTRL+END=End of List  ESC=Exit");
    for (int key = wait_key(); key != key_esc; key = wait_key()) {
        if (key == key_up) {
            if (list.top > 0) scroll_one(list, 1);
        } else if (key == key_down) {
            // Stops once the last row stands at the bottom of the window.
            if (list.top + list_visible_rows < list.row_count) {
                scroll_one(list, 0);
                list.current = list_next_form_row(list, list.top);
            }
        } else if (key == key_ctrl_home) {
            list_home(list);
            list_redraw(list);
        } else if (key == key_ctrl_end) {
            list_to_end(list);
        }
    }
    // The selection stays a visible form row (or none), so the next highlight is inside the window.
    if (list.current < list.top || list.current >= list.top + list_visible_rows) {
        // Searching after top - 1 lets the top row itself count; with top 0 the -1 starts the
        // search at row 0.
        const int first = list_next_form_row(list, list.top - 1);
        list.current = first >= 0 && first < list.top + list_visible_rows ? first : -1;
    }
}

int filter_prompt(ListSettings& settings) {
    const std::string text = blank_fill(15) + "Enter new forms filter : ";
    std::string value = blank_fill(8);
    const int key = message_field(text, value, "aaaaaaaa", {key_enter, key_esc}, -1);
    if (key == key_esc) return 27;
    trim(value, 3);
    if (value.empty()) value = "ANY";
    const std::size_t star = value.find('*');
    // Whatever follows the first star is dropped: AB*C becomes AB*.
    if (star != std::string::npos) value.resize(star + 1);
    settings.filter = value;
    settings.pattern = filter_pattern(value);
    status_panel_values(settings);
    return 0;
}

int sort_prompt(ListSettings& settings) {
    static const char* const keys[] = {"NAME", "PAGE", "DATE", "CATEGORY", "UNSORTED"};
    const std::string text = blank_fill(5) + "Sort List by 1=Name  2=Page  3=Date  4=Category  5=Unsorted : ";
    for (;;) {
        std::string value = " ";
        const int key = message_field(text, value, "9", {key_enter, key_esc}, -1);
        // Esc or a blank answer leaves the sort key as it was.
        if (key == key_esc || is_blank(value)) return 27;
        const int digit = value[0] - '0';
        // The digits 0 and 6 to 9 bring the prompt up again. An answer of 3 picks keys[2], DATE.
        if (digit < 1 || digit > 5) continue;
        settings.sort_key = keys[digit - 1];
        status_panel_values(settings);
        return 0;
    }
}

}  // namespace catalogue
