/*
 * Lets the user pick a printer, edit its escape codes in a grid window and save them on request.
 * The section is loaded into the window, edited there, and copied back only by section_save, so
 * until then the loaded section keeps its old codes.
 */
#include "drivers_utility/escape_codes_screen.h"

#include "drivers_utility/ask_yes_no.h"
#include "drivers_utility/escape_text.h"
#include "drivers_utility/print_listing.h"
#include "drivers_utility/printer_select.h"
#include "drivers_utility/utility_state.h"
#include "printer_files/results.h"
#include "windows/grid.h"
#include "windows/keys.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace pf = printer_files;

namespace {

const char saving_message[] = "                Saving - Escape Codes & Character Redefinitions ";

}  // namespace

bool section_load(LoadedSection& s) {
    const int w = escape_window();
    if (w < 0) return false;
    s.printer = printer_select(s.record);
    if (s.printer == 0) return false;
    utility.listed_printer = pf::record_name(s.record);
    // Updates are held while the window is filled and resume before any message box, on failure as
    // well.
    win_update_off();
    const int slot = pf::controls_open(s.printer, true, s.view);
    // Here -1 means that no code was too long or that nothing was opened; the slot, tested first
    // below, tells the two apart.
    const int too_long = slot < 0 ? -1 : codes_to_window(w, s.view.section.codes);
    win_update_on();
    if (slot < 0) {
        windows::message_box(pf::printer_files_message(slot).c_str());
        return false;
    }
    if (too_long >= 0) {
        windows::message_box(code_too_long_message(s.view.section.codes, too_long).c_str());
        return false;
    }
    return true;
}

int section_save(LoadedSection& s) {
    windows::help_line(saving_message);
    // Only the codes are replaced; the rest of the section is written back as it was loaded.
    window_to_codes(escape_window(), s.view.section.codes);
    const int rc = pf::controls_save_section(s.view.slot, s.view.section, utility.backup);
    if (rc < 0) windows::message_box(pf::printer_files_message(rc).c_str());
    return rc;
}

int escape_codes_screen() {
    const int w = escape_window();
    if (w < 0) return 0;
    LoadedSection s;
    if (!section_load(s)) return 0;

    win_set_level(w, 255);
    win_colour(w, 1, 1, 15);
    win_update_off();
    windows::form_window_place(utility.escape_window_slot, 5, 8, 15, 60);
    win_update_on();

    std::string name = pf::record_name(s.record);
    // For a name of blanks only, the search gives npos, and adding 1 wraps to 0, so the whole name
    // is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string heading = "Escape Codes - " + name;
    int answer = 'N';
    // Edits made before an Esc at the question count when the editing goes on without a change.
    bool typed = false;
    for (;;) {
        win_colour(windows::status_window(), 5, 1, 15);
        windows::help_line(windows::grid_edit_help);
        // The call must stay left of the ||: with typed first, a second pass would skip the
        // editor.
        typed = windows::grid_edit(utility.escape_window_slot, heading.c_str(), print_listing) != 0 || typed;
        if (!typed) break;
        answer = ask_yes_no(" Save these Escape Codes ? <Y/N> : ");
        // Esc returns to the grid, while Y and N both leave it and only Y writes the file.
        if (answer != windows::key::esc) break;
    }
    if (answer == 'Y') section_save(s);

    win_cursor_type(w, win_cursor_hidden);
    win_set_level(w, 100);
    win_hide(w);
    win_set_level(main_window(), 255);
    return 0;
}

}  // namespace drivers_utility
