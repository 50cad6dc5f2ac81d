// The operations not built yet: each returns at once, so its command goes back to the menu.
#include "suite/manager/operations.h"

void copy_forms(FormsManager&) {}
void move_forms(FormsManager&) {}
void delete_forms(FormsManager&) {}

void backup_forms(FormsManager&) {}
void restore_forms(FormsManager&) {}
void formset_close(FormsManager&) {}
void formset_open(FormsManager&) {}
void print_list(FormsManager&) {}

int view_form(FormsManager&, FormEntry&) { return 0; }
int edit_categories(FormsManager&, FormEntry&) { return 0; }
int reorganize_form(FormsManager&, FormEntry&) { return 1; }

void categories_view_start(FormsManager&) {}
void categories_show(FormsManager&, FormEntry&) {}
void categories_clear(FormsManager&) {}
void categories_view_end(FormsManager&) {}
