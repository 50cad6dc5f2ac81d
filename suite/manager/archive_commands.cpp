// The forms manager's FormSet, backup and restore commands, on its current forms directory.
#include "suite/manager/backup.h"
#include "suite/manager/formsets.h"
#include "suite/manager/operations.h"

void backup_forms(FormsManager& m) { backup_forms(m.settings.directory); }
void restore_forms(FormsManager& m) { restore_forms(m.settings.directory); }
void formset_close(FormsManager& m) { formset_close(m.settings.directory); }

void formset_open(FormsManager& m) {
    if (const auto name = formset_listing(m.settings.directory)) formset_open(m.settings.directory, *name);
}
