/*
 * Runs one designer session, from setting the video mode to putting it back. designer_run settles
 * the directory and the form name, opens the form into a Session and hands that to edit. There a
 * loop draws the screen, waits for a key and either runs a command (save, print, preview, page
 * settings) or passes the key to the editor. The Session carries the lines, the page settings and
 * the outcome of the last save between these steps, and that outcome decides what edit returns.
 */
#include "designer/designer.h"

#include "common/disk.h"
#include "common/text.h"
#include "designer/designer_screen.h"
#include "designer/editor.h"
#include "designer/form_store.h"
#include "designer/help_topics.h"
#include "designer/page_dialog.h"
#include "designer/preview.h"
#include "designer/printing.h"
#include "platform/dos_case.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "printer_files/results.h"
#include "screen/drive_prompt.h"
#include "screen/field.h"
#include "screen/help.h"
#include "screen/message.h"
#include "screen/msgline.h"
#include "screen/screen.h"
#include "suite/catalogue/form_list.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace designer {

const char* const message_invalid_name = " A form name is 1 to 8 letters or digits";
const char* const question_save = " Save changes (Y/N) ? ";

namespace {

constexpr const char* name_prompt = " Enter the new form's name :";
constexpr const char* name_legend_end = "ESC=Exit";

// A message and its key prompt, the message cut where both would not fit the message line.
int say(std::string what) {
    const std::string prompt = "... Press any key to continue";
    // The prompt takes 29 of the 79 characters, so a message longer than 50 loses its end while
    // the prompt stays whole.
    if (what.size() + prompt.size() > 79) what.resize(79 - prompt.size());
    return message_wait(what + prompt);
}

struct Session {
    // Held by reference, so the caller's options must outlive the session.
    const Options& options;
    FormPlace place;
    Editor editor;
    PageSettings page;
    DesignerScreen screen;
    // Set by a save that fails and cleared by one that succeeds; edit turns it into the result 1.
    bool last_save_failed = false;
};

void error_tone(const Session& s) {
    if (!s.options.sounds_off) platform::sound_tone(7000, 5000);
}

// The name a form is asked for under (" Enter the new form's name :" on the message line); ""
// when the user pressed Esc.
std::string ask_form_name() {
    std::string text = name_prompt;
    // Blanks up to 71 characters, so that the 8-character legend ends exactly at 79.
    text.resize(79 - std::string(name_legend_end).size(), ' ');
    text += name_legend_end;
    for (;;) {
        MessageLine* line = message_show(text);
        // Declared inside the loop, so after a refused name the field starts empty again.
        std::string value;
        // The prompt is 28 characters long, which puts the field at column 30. Enter and Esc are
        // passed as the keys that end it.
        const int key = edit_field(24, static_cast<int>(std::string(name_prompt).size()) + 2, value, "%8A",
                                   {key_enter, key_esc}, 0x70, 0x70, help_form_name);
        message_remove(line);
        if (key == key_esc) return "";
        trim(value, 3);
        if (form_name_is_plain(value)) return copy_upper_trim(value);
        say(message_invalid_name);
    }
}

// " Cannot ... - the form is not saved" for a save that failed.
std::string save_failure_text(SaveResult r, const FormPlace& place) {
    const std::string form = place.name + ".FRM";
    switch (r) {
        case SaveResult::catalogue_unreadable: return " Cannot read QUILLPAD.DAT - the form is not saved";
        case SaveResult::form_unreadable: return " Cannot read " + form + " - the form is not saved";
        case SaveResult::form_not_written: return " Cannot write " + form + " - the form is not saved";
        case SaveResult::catalogue_not_written: return " Cannot write QUILLPAD.DAT - the form is not saved";
        case SaveResult::in_use: return " QUILLPAD.DAT is in use by another user - the form is not saved";
        case SaveResult::saved: break;
    }
    return "";
}

// True when saved; a failure is said on the screen.
bool save(Session& s) {
    const SaveResult r = form_save(s.place, s.editor.lines, s.page);
    s.last_save_failed = r != SaveResult::saved;
    if (s.last_save_failed) {
        say(save_failure_text(r, s.place));
        return false;
    }
    // Cleared after a successful save alone; after a failure the form still counts as changed and
    // Esc asks again.
    s.editor.modified = false;
    return true;
}

void print(Session& s) {
    CurrentPrinter printer;
    const int r = current_printer_read(printer);
    if (r != 0) {
        // Having no printer installed gets its own wording; other codes are worded by the printer
        // files' own message function.
        const std::string why = r == printer_files::pf_no_such_printer ? "No printer is installed"
                                                                       : printer_files::printer_files_message(r);
        say(" " + why + " - nothing printed");
        return;
    }
    std::string name = printer.name;
    trim(name, 3);
    MessageLine* line = message_show(" Printing " + s.place.name + " on " + name + " ...");
    // The form goes out as it stands in the editor, unsaved changes included, because the bytes
    // are made from the session's lines and page settings and not from the file.
    const bool printed =
        print_to_printer(print_bytes(s.editor.lines, s.page, printer.section), "Form " + s.place.name);
    message_remove(line);
    if (!printed)
        say(platform::printer_kept() ? " Printer not ready - the form is kept in print.out"
                                     : " The printer did not take the whole form");
}

void preview(Session& s) {
    CurrentPrinter printer;
    const bool known = current_printer_read(printer) == 0;
    std::string name = known ? printer.name : "(no printer)";
    trim(name, 3);
    preview_show(s.place.name, s.editor.lines, s.page, known ? &printer.section : nullptr, name);
}

// Esc: true when the designer is to end.
bool leave(Session& s) {
    if (!s.editor.modified) return true;
    MessageLine* line = message_show(question_save);
    move_cursor(24, static_cast<int>(std::string(question_save).size()));
    int key;
    // Other keys are ignored until the question is answered; Esc answers it by going back to
    // editing.
    do key = wait_key();
    while (key != 'Y' && key != 'y' && key != 'N' && key != 'n' && key != key_esc);
    message_remove(line);
    if (key == key_esc) return false;
    if (key == 'N' || key == 'n') return true;
    // A failed save returns false, so the user stays in the designer with the changes still in
    // memory.
    return save(s);
}

int edit(Session& s) {
    s.screen.name = s.place.name;
    // Must match the rows screen_draw fills, since paging and scrolling in the editor go by it. It
    // is set here because designer_run has just replaced the whole Editor with a new one.
    s.editor.view_rows = edit_rows;
    for (;;) {
        screen_draw(s.screen, s.editor);
        const int key = wait_key();
        // Commands are picked out before the editor sees the key, so they also work while a block
        // is marked. Each continue goes on with the outer loop and redraws the screen.
        switch (key) {
            case key_f1:
            case key_alt_h: help_show(help_editing); continue;
            case key_f2: save(s); continue;
            case key_f5: print(s); continue;
            case key_f6: preview(s); continue;
            case key_f7:
                // Page settings are saved with the form, so accepting the dialog counts as a
                // change even when no line was touched.
                if (page_dialog(s.page)) s.editor.modified = true;
                continue;
            case key_ctrl_break: continue;
            default: break;
        }
        // With a block marked out, Esc belongs to the editor, which lets the block go; it takes
        // another Esc to leave.
        if (key == key_esc && s.editor.block == BlockState::none) {
            if (leave(s)) break;
            continue;
        }
        if (editor_key(s.editor, key) == KeyResult::refused) error_tone(s);
    }
    screen_close(s.screen);
    // If F2 fails and the user then leaves with N, the result is 1; if a later save succeeds, it
    // is 0.
    return s.last_save_failed ? 1 : 0;
}

// The forms directory, upper case with a closing backslash; false (said) when it is not there.
bool forms_directory(Session& s, const std::string& directory) {
    s.place.directory = platform::dos_upper(directory);
    if (directory_exists(s.place.directory) == 0) return true;
    say(" The forms directory " + s.place.directory + " is not there");
    return false;
}

}  // namespace

int designer_run(const Options& options) {
    // Mode 0 keeps the current video mode. The old mode is remembered so that the end of the
    // function can restore it if it was changed.
    const int mode = options_video_mode(options), old_mode = platform::video_mode();
    if (mode != 0 && mode != old_mode) platform::video_set_mode(mode);
    screen_init();
    drive_error_install();
    lock_wait_install();
    help_set_file(help_file);
    clear_screen();

    Session s{options, {}, {}, {}, {}};
    std::string directory, name;
    options_form_place(options.form, current_dir(), directory, name);
    // Stays 1 on the paths that never reach edit, except for Esc at the name prompt.
    int result = 1;
    if (forms_directory(s, directory)) {
        // Remembered because name also ends up empty when the command line gave a bad one: that
        // must return 1, while Esc at the prompt returns 0.
        const bool asked = name.empty();
        if (asked) {
            name = ask_form_name();
        } else if (!form_name_is_plain(name)) {
            say(" " + name + " is not a form name - nothing opened");
            name.clear();
        }
        if (!name.empty()) {
            s.place.name = copy_upper_trim(name);
            OpenedForm opened;
            if (form_open(s.place, opened) != OpenResult::opened) {
                say(" Cannot read " + s.place.name + ".FRM - nothing opened");
            } else if (!opened.whole) {
                say(" " + s.place.name + ".FRM is too wide or too long to edit");
            } else {
                // A form that was not taken whole has been turned away above, so no later save can
                // write back a part of it.
                s.editor = editor_on(std::move(opened.lines));
                s.page = opened.page;
                result = edit(s);
            }
        } else if (asked) {
            result = 0;  // Esc at the name
        }
    }
    clear_screen();
    if (mode != 0 && mode != old_mode) platform::video_set_mode(old_mode);
    return result;
}

}  // namespace designer
