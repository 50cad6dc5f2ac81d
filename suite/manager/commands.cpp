/*
 * Carries out the forms manager's menu commands, each a function on the same FormsManager with its
 * form list and settings. manager_command turns a menu page and item into one of them. Where the
 * files, the filter or the directory may change, the list is released and loaded again; commands
 * that act on a selected form give the list's browse a callback instead. Apart from
 * load_form_edit, which can return forms_manager_load, the commands return 0, so failures inside
 * an operation do not reach the menu.
 */
#include "suite/manager/commands.h"

#include <functional>
#include <vector>

#include "common/safe_file.h"
#include "common/text.h"
#include "screen/message.h"
#include "screen/screen.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/list_window.h"
#include "suite/manager/backup.h"
#include "suite/manager/categories_screen.h"
#include "suite/manager/form_viewer.h"
#include "suite/manager/formset_listing.h"
#include "suite/manager/formsets.h"
#include "suite/manager/print_list.h"
#include "suite/manager/screen_prompts.h"
#include "suite/manager/transfer.h"
#include "suite/setup/handoff_files.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace manager {

namespace {

// Takes the command's key legend away and drops every tag.
void end_tagging(FormsManager& m, ShownMessage& line) {
    line.remove();
    list_tag_all(m.list, false);
}

// Collects the names of the tagged rows in row order; a row without an entry is passed over even
// when tagged. A list without rows gives an empty set of names, which is still handed on to be
// written. The caller takes 0 as written.
int write_tag_list(const FormList& list) {
    std::vector<std::string> names;
    for (int i = 0; list.rows != nullptr && i < list.row_count; ++i)
        if (list.rows[i].tagged && list.rows[i].entry != nullptr) names.emplace_back(list.rows[i].entry->name);
    return setup::transfer_write_list(names);
}

// Copy, move and delete: tag forms, then F1 hands the tag list (qptrn.$$$ of the current directory)
// to the operation. Move and delete change the files: the list is released before and loaded
// again after. The operation's messages are shown as they happen; what it returns changes nothing
// here.
int tagged_command(FormsManager& m, const char* legend, TransferKind kind) {
    const bool changes_files = kind != TransferKind::copy;
    ShownMessage line(legend);
    if (!line.shown()) return 0;
    if (list_browse(m.list, browse_tag) == key_esc) {
        end_tagging(m, line);
        list_redraw(m.list);
        return 0;
    }
    if (write_tag_list(m.list) == 0) {
        // The tags and names live in the list, so the release has to come after write_tag_list;
        // from here on the operation has only the file to go by.
        if (changes_files) forms_release(m.list);
        static_cast<void>(forms_transfer(kind, m.settings.directory, screen_prompts()));
        if (changes_files) reload_list(m);
    } else {
        // The list left by an earlier command must not stand for these tags: no operation runs (and
        // one that cannot be deleted is written over by the next tag list).
        if (safe_access(setup::transfer_file_name) == 0) static_cast<void>(safe_unlink(setup::transfer_file_name));
        message_wait(" The tagged forms could not be listed in qptrn.$$$... Press any key to continue");
    }
    end_tagging(m, line);
    list_home(m.list);
    list_redraw(m.list);
    // The disk figures are read anew before the panel is painted, since the operation may have
    // used or freed space.
    refresh_disk_figures(m.settings);
    status_panel_values(m.settings);
    return 0;
}

int load_form_edit(FormsManager& m) {
    BrowseActions actions;
    // load_form_handoff gives 0 once the form is written and 1 when it is refused or the write
    // fails. A browse that ends with 0 becomes forms_manager_load; any other result becomes 0, and
    // no form is loaded.
    actions.enter = [&](FormList&, FormEntry& entry) { return load_form_handoff(m.settings, entry); };
    return list_browse(m.list, browse_load_edit, actions) == 0 ? forms_manager_load : 0;
}

int copy_command(FormsManager& m) {
    return tagged_command(m, " F1=Begin Copy                                         Enter=Tag forms to copy",
                          TransferKind::copy);
}

int move_command(FormsManager& m) {
    return tagged_command(m, " F1=Begin Move                                         Enter=Tag forms to move",
                          TransferKind::move);
}

int delete_command(FormsManager& m) {
    return tagged_command(m, " F1=Begin Delete                                     Enter=Tag forms to delete",
                          TransferKind::erase);
}

int sort_command(FormsManager& m) {
    sort_prompt(m.settings);
    // The entries stay loaded: only the rows are built again under the new settings, without the
    // release and reload that a new filter or directory gets.
    list_build_rows(m.list, m.settings);
    list_home(m.list);
    list_redraw(m.list);
    status_panel_values(m.settings);
    return 0;
}

int filter_command(FormsManager& m) {
    forms_release(m.list);
    filter_prompt(m.settings);
    reload_list(m);
    return 0;
}

int directory_command(FormsManager& m) {
    forms_release(m.list);
    directory_prompt(m.settings);
    // Runs whatever the prompt returned: the list is already released, so even after Esc it has to
    // be loaded again, then from the unchanged directory.
    reload_list(m);
    return 0;
}

// A list mode whose Enter is an operation on the selected form, under its key legend (without
// memory for the legend nothing happens).
void browse_with(FormsManager& m, const char* legend, int mode, const std::function<int(FormEntry&)>& enter) {
    const ShownMessage line(legend);
    if (!line.shown()) return;
    BrowseActions actions;
    // Narrows the browse's callback to the entry alone. The reference to enter stays good because
    // the browse ends before this function returns.
    actions.enter = [&](FormList&, FormEntry& entry) { return enter(entry); };
    list_browse(m.list, mode, actions);
}

int view_command(FormsManager& m) {
    browse_with(m, " ALT+H=Help              Enter=View Form                             ESC=Exit", browse_view_form,
                [&](FormEntry& entry) {
                    view_form(m.settings.directory, entry.name);
                    return 0;
                });
    return 0;
}

int scroll_command(FormsManager& m) {
    cursor_set_shape(cursor_hidden_shape());
    list_scroll_view(m.list);
    cursor_set_shape(cursor_saved_shape());
    return 0;
}

// Commands that change the files: the list is released around the operation. Its messages are
// shown as they happen; what it returns changes nothing here.
int released_command(FormsManager& m, const std::function<void()>& operation) {
    forms_release(m.list);
    operation();
    reload_list(m);
    return 0;
}

int backup_command(FormsManager& m) {
    return released_command(m, [&] { static_cast<void>(backup_forms(m.settings.directory, screen_prompts())); });
}

int restore_command(FormsManager& m) {
    return released_command(m, [&] { static_cast<void>(restore_forms(m.settings.directory, screen_prompts())); });
}

int close_formset_command(FormsManager& m) {
    // The filter is set to ANY and the list loaded with it before the close; released_command then
    // releases and loads it once more around the operation. The former filter is not put back,
    // whatever the close returned.
    m.settings.filter = "ANY";
    forms_release(m.list);
    reload_list(m);
    return released_command(m, [&] { static_cast<void>(formset_close(m.settings.directory, screen_prompts())); });
}

int open_formset_command(FormsManager& m) {
    return released_command(m, [&] {
        // The FormSet is chosen while the list is already released. When no name comes back
        // nothing is opened, but released_command still loads the list again.
        if (const auto name = formset_listing(m.settings.directory))
            static_cast<void>(formset_open(m.settings.directory, *name, screen_prompts()));
    });
}

int update_categories_command(FormsManager& m) {
    // This popup starts at column 58, one to the left of the window edit_categories opens at 59,
    // and stays up for the whole browse.
    popup_show(m.categories, 1, 58);
    browse_with(m, " ALT+H=Help              Enter=Select Form To Update Categories      ESC=Exit",
                browse_update_categories,
                [&](FormEntry& entry) { return static_cast<int>(edit_categories(m.settings.directory, entry)); });
    popup_hide(m.categories);
    return 0;
}

int view_categories_command(FormsManager& m) {
    cursor_set_shape(cursor_hidden_shape());
    popup_show(m.categories, 1, 58);
    CategoriesView view;
    categories_view_start(view, m.settings.directory);
    BrowseActions actions;
    actions.show_categories = [&](FormList&, FormEntry& entry) { categories_view_show(view, entry); };
    actions.clear_categories = [&](FormList&) { categories_view_clear(view); };
    list_browse(m.list, browse_view_categories, actions);
    // Ended only after the browse, whose callbacks refer to the view, and before the popup that
    // was shown ahead of it is hidden.
    categories_view_end(view);
    popup_hide(m.categories);
    cursor_set_shape(cursor_saved_shape());
    return 0;
}

int print_command(FormsManager& m) {
    print_list(m.list, m.settings.directory);
    return 0;
}

int reorganize_command(FormsManager& m) {
    const ShownMessage line(" ALT+H=Help              Enter=Select Form To Reorganize             ESC=Exit");
    if (!line.shown()) return 0;
    BrowseActions actions;
    actions.enter = [&](FormList&, FormEntry& entry) {
        const AddResult added = catalogue_add_form(m.settings.directory, entry.name);
        // A wait for the lock given up has nothing to say.
        if (const std::string text = catalogue_add_message(added, entry.name); !text.empty()) message_wait(text);
        return added == AddResult::added ? 0 : 1;
    };
    list_browse(m.list, browse_reorganize, actions);
    // The list was loaded before the browse added forms to the catalogue, so it is read again
    // here, also when the user left without choosing one.
    forms_release(m.list);
    reload_list(m);
    return 0;
}

// The row is the menu page and the column the item, so the order is fixed by the menu: page 1,
// item 2 gives close_formset_command. Putting a command in the middle moves all those after it to
// other items. Scrolling is item 8 on both pages.
constexpr ManagerCommand commands[2][9] = {
    {load_form_edit, copy_command, move_command, delete_command, sort_command, filter_command, directory_command,
     view_command, scroll_command},
    {backup_command, restore_command, close_formset_command, open_formset_command, update_categories_command,
     view_categories_command, print_command, reorganize_command, scroll_command},
};

}  // namespace

ManagerCommand manager_command(int page, int item) {
    if (page < 0 || page > 1 || item < 0 || item > 8) return nullptr;
    return commands[page][item];
}

int load_form_handoff(const ListSettings& settings, const FormEntry& entry) {
    if (!form_name_is_plain(entry.name)) return 1;
    return setup::transfer_write_form(settings.directory, entry.name) == 0 ? 0 : 1;
}

int directory_prompt(ListSettings& settings) {
    std::string value = blank_fill(45);
    overlay_text(value, settings.directory);
    const int key = message_field(" Enter new forms directory :", value, "%45A", {key_enter, key_esc}, 23);
    if (key == key_esc) return 27;
    trim(value, 3);
    // A root such as "C:\" keeps its backslash and a bare "C:" gains one, since without it DOS
    // takes the drive's current directory. Other paths are tested without it: "C:\FORMS\" is
    // looked up as "C:\FORMS" and gets its backslash back once accepted.
    const bool drive_root = value.size() == 3 && value[1] == ':' && value[2] == '\\';
    if (!drive_root) dir_slash(value, value.size() == 2 && value[1] == ':');
    if (value.empty() || directory_exists(value) != 0) {
        message_wait("Invalid directory name.... Press any key to continue");
        return 1;
    }
    dir_slash(value, true);
    // Set only after the name has passed the test, so Esc and an invalid name both leave the
    // current directory as it was.
    settings.directory = value;
    status_panel_values(settings);
    return 0;
}

}  // namespace manager
