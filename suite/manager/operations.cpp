// The operations of the forms manager's commands, on its current forms directory.
#include "suite/manager/operations.h"

#include "suite/catalogue/catalogue.h"
#include "suite/manager/categories.h"
#include "suite/manager/form_viewer.h"
#include "suite/manager/print_list.h"
#include "suite/manager/transfer.h"

namespace {

// The categories view of the running View Categories command.
CategoriesView categories_view;

}  // namespace

// The kind alone selects the operation in forms_transfer. Its result is dropped here, so the
// command learns nothing of a refusal or an early stop.
void copy_forms(FormsManager& m) { forms_transfer(TransferKind::copy, m.settings.directory); }
void move_forms(FormsManager& m) { forms_transfer(TransferKind::move, m.settings.directory); }
void delete_forms(FormsManager& m) { forms_transfer(TransferKind::erase, m.settings.directory); }

void print_list(FormsManager& m) { print_list(m.list, m.settings.directory); }

int view_form(FormsManager& m, FormEntry& entry) {
    view_form(m.settings.directory, entry.name);
    return 0;
}
int edit_categories(FormsManager& m, FormEntry& entry) { return edit_categories(m.settings.directory, entry); }
// The catalogue's result goes back unchanged as the 0 or 1 the list mode expects.
int reorganize_form(FormsManager& m, FormEntry& entry) { return catalogue_add_form(m.settings.directory, entry.name); }

// Must come before the show and clear calls: they receive no directory, only the shared view this
// call sets up.
void categories_view_start(FormsManager& m) { categories_view_start(categories_view, m.settings.directory); }
void categories_show(FormsManager&, FormEntry& entry) { categories_view_show(categories_view, entry); }
void categories_clear(FormsManager&) { categories_view_clear(categories_view); }
void categories_view_end(FormsManager&) { categories_view_end(categories_view); }
