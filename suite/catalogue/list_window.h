// The Form Listing window and the status panel beside it: drawing the rows, moving the selection
// with one-line scrolling, tagging, the keyboard loop the forms manager's commands share, the
// scroll-only view, and the filter and sort prompts.
#pragma once

#include <functional>
#include <string>

#include "suite/catalogue/form_list.h"
#include "suite/catalogue/list_rows.h"

namespace catalogue {

constexpr int list_visible_rows = 19;
constexpr int list_form_attribute = 0x1F;
constexpr int list_group_attribute = 0x1B;
constexpr int list_window_attribute = 0x19;

// The Form Listing window: 22 rows by 58 columns, double frame, attribute 0x19, titled; hidden.
// Null when memory runs out.
screen::Window* list_window_create();

// The next form row after row i, or the previous one before it; -1 when there is none.
int list_next_form_row(const FormList& list, int i);
int list_previous_form_row(const FormList& list, int i);
// The text of row i as the list shows it.
std::string list_row_text(const FormList& list, int i);

// Draws the visible rows from top.
void list_redraw(FormList& list);
// top 0 and current the first form row, without a redraw.
void list_home(FormList& list);
// Moves the selection, scrolling the window one line at a time and drawing only the rows that
// scroll in (the highlight is the caller's).
void list_down(FormList& list);
void list_up(FormList& list);
void list_to_end(FormList& list);
void list_highlight(FormList& list);
void list_unhighlight(FormList& list);

// Tagging: the current row's tag toggled (and drawn unhighlighted), or every row's set.
void list_toggle_tag(FormList& list);
void list_tag_all(FormList& list, bool tagged);

// The status panel on the screen: its cleared areas and labels, then the values of the settings.
void status_panel_labels();
void status_panel_values(const ListSettings& settings);

// Modes of list_browse.
enum BrowseMode : int {
    browse_tag = 0,
    browse_view_form = 1,
    browse_update_categories = 2,
    browse_reorganize = 3,
    browse_view_categories = 4,
    browse_load_edit = 5,
};

// What a command does with the selected form: Enter in modes 1, 2, 3 and 5 (the result of modes 3
// and 5 ends the loop), and the categories shown and cleared around each key in mode 4.
struct BrowseActions {
    std::function<int(FormList&, FormEntry&)> enter;
    std::function<void(FormList&, FormEntry&)> show_categories;
    std::function<void(FormList&)> clear_categories;
};

// When another user changed the catalogue since the list was loaded (forms_changed), loads the
// list again from its settings and keeps the selection on the same form when it is still listed
// (the list redrawn). True when the selected row stands for the form it stood for before.
bool list_refresh(FormList& list);

// The keyboard loop on the list. Before the Enter action of modes 1, 2, 3 and 5 and before the
// categories of mode 4 are shown, the list is refreshed (list_refresh): a form that is gone is
// not acted on, and one that moved is acted on where it is now. 27 for Esc (and at once for an
// empty list), 315 when F1 ends the tagging mode, or the result of the Enter action of modes 3
// and 5.
int list_browse(FormList& list, int mode, const BrowseActions& actions = {});

// Scrolls the view until Esc, with no row highlighted; the key legend on row 24.
void list_scroll_view(FormList& list);

// The filter prompt: a blank entry is "ANY", a "*" ends the filter. 0 changed (status values
// redrawn), 27 Esc.
int filter_prompt(ListSettings& settings);
// The sort prompt: 1 to 5 choose NAME, PAGE, DATE, CATEGORY or UNSORTED; other digits ask again, a
// blank entry or Esc cancels. 0 changed (status values redrawn), 27 cancelled.
int sort_prompt(ListSettings& settings);

}  // namespace catalogue
