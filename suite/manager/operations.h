// The operations the forms manager's commands hand over to: copying, moving and deleting tagged
// forms, FormSets, backup and restore, categories, viewing and printing. Each is the one entry
// point of its command; until an operation is built it does nothing and the command returns to
// the menu.
#pragma once

#include "suite/manager/forms_manager.h"

// The tagged forms are listed in qptrn.$$$ of the current directory (absent when none is tagged).
void copy_forms(FormsManager& m);
void move_forms(FormsManager& m);    // the list is released before and loaded again after
void delete_forms(FormsManager& m);  // the list is released before and loaded again after

void backup_forms(FormsManager& m);
void restore_forms(FormsManager& m);
void formset_close(FormsManager& m);
void formset_open(FormsManager& m);
void print_list(FormsManager& m);

// Enter on a form in the list modes of the commands.
int view_form(FormsManager& m, FormEntry& entry);         // View Form
int edit_categories(FormsManager& m, FormEntry& entry);   // Update Categories
int reorganize_form(FormsManager& m, FormEntry& entry);   // Reorganize Forms: 0 added, 1 not

// View Categories: the side window's contents around the browse.
void categories_view_start(FormsManager& m);
void categories_show(FormsManager& m, FormEntry& entry);
void categories_clear(FormsManager& m);
void categories_view_end(FormsManager& m);
