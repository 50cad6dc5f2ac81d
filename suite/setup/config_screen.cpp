/*
 * Lets the user change the suite's settings in a set of text windows and saves them on request.
 * configuration creates and shows the windows, reads the settings into the Settings member of
 * ConfigScreen and hands over to run, which changes one value per pick and reprints it. The
 * changes stay in memory until save writes them; leaving with Esc and a yes drops them. Choosing
 * printers is different: it works on the printer files at once, whatever happens to the settings
 * later.
 */
#include "suite/setup/config_screen.h"

#include "platform/dos_file.h"
#include "printer_files/printer_record.h"
#include "printer_files/table_backup.h"
#include "screen/keys.h"
#include "screen/msgline.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/install/install_screen.h"
#include "suite/setup/item_select.h"
#include "suite/setup/postscript_screen.h"
#include "suite/setup/printer_backup.h"
#include "suite/setup/settings_file.h"

using namespace screen;

namespace setup {

namespace {

// The texts of a table have equal width, so that a new value covers the old one completely when it
// is printed over it.
constexpr const char* monitor_texts[3] = {"MONO ", "COLOR", "B / W"};
constexpr const char* on_off_texts[2] = {"OFF", "ON "};
constexpr const char* port_init_texts[2] = {"NORMAL ", "DISABLE"};

constexpr const char* setup_items[7] = {
    "F1 Choose Monitor   ", "F2 Choose Printers  ", "F3 Choose Sound     ", "F4 Initialize Port  ",
    "F5 Choose Preview   ", "F6 Choose PostScript", "F7 Save & Exit      ",
};
// The order must match setup_items: item_select gives the index of the row, and run switches on
// these names.
enum SetupItem : int { item_monitor, item_printers, item_sound, item_port, item_preview, item_postscript, item_save };

constexpr const char* title =
    "             Quillpad Version 6.0 - Configuration & Setup Options             ";
constexpr const char* menu_text =
    "  ENTER=Select Item                                                 ESC=Exit";
constexpr const char* exit_question =
    "  Exit Without Saving? (Y/N)                                                ";
constexpr const char* no_backup_question =
    "  Backup To TBL.BAK/CFG.BAK Failed - Install Without Backup Y/N? :      ESC=Exit";
constexpr const char* save_failed_text =
    "  Cannot Write QP3.SYS - Settings Not Saved          ...Strike any key      ";

// Rows of the settings panel.
constexpr int monitor_row = 4, drivers_row = 6, sounds_row = 8, port_row = 10, preview_row = 12, postscript_row = 14;
constexpr int value_column = 25;

struct ConfigScreen {
    Settings s;
    Window* background = nullptr;
    Window* settings = nullptr;
    Window* memory = nullptr;
    Window* menu = nullptr;
    MessageLine* line = nullptr;

    // Stops at the first window that cannot be made. The pointers after it keep their null, and
    // configuration still calls release on the half-made screen.
    bool create() {
        background = popup_create(24, 80, 2, 0x01, nullptr, 0x01);
        if (background == nullptr) return false;
        settings = popup_create(17, 35, 2, 0x1F, nullptr, 0x1F);
        if (settings == nullptr) return false;
        memory = popup_create(6, 22, 1, screen_colour(3), nullptr, screen_colour(3));
        if (memory == nullptr) return false;
        menu = popup_create(10, 22, 1, 0x1F, nullptr, 0x1F);
        if (menu == nullptr) return false;
        line = msgline_create(24, 80, screen_colour(7));
        if (line == nullptr) return false;
        msgline_set(line, menu_text);
        return true;
    }
    // Leaves the background out on purpose: configuration frees it last, after the windows that
    // lie on it.
    void release() {
        msgline_free(line);
        for (Window* w : {menu, memory, settings}) popup_free(w);
    }

    void print_labels() {
        // The label tables hold pointers into these strings, so the strings must live until
        // popup_print_list has run.
        const std::string double_rule(78, '\xCD'), single_rule(33, '\xC4'), memory_rule(20, '\xC4');
        const WindowLabel labels[] = {
            {1, 1, "  Configuration & Setup Options  ", 2}, {2, 1, single_rule.c_str(), 2},
            {4, 1, "  Display Monitor:", 2},                {6, 1, "  Printer Drivers:", 2},
            {8, 1, "  Sounds & Beeps:", 2},                 {10, 1, "  Port Initialization:", 2},
            {12, 1, "  Glimpse Preview:", 2},               {14, 1, "  PostScript Support:", 2},
            {0, 0, nullptr, 0},
        };
        popup_print(background, 1, 1, title, screen_colour(4));
        popup_print(background, 3, 1, double_rule, screen_colour(4));
        popup_print_list(settings, labels);
        const WindowLabel memory_labels[] = {
            {1, 1, "    System Memory ", 3}, {2, 1, "Required For Options", 3},
            {3, 1, memory_rule.c_str(), 3}, {4, 1, "           K", 3},
            {0, 0, nullptr, 0},
        };
        popup_print_list(memory, memory_labels);
        popup_print(menu, 1, 1, "     Setup Menu", screen_colour(2));
        for (int i = 0; i < 7; ++i) popup_print(menu, 2 + i, 1, setup_items[i], screen_colour(2));
    }
    // The chain ends at the first window that fails to show; configuration then skips the whole
    // dialogue and goes straight to releasing.
    bool show_windows() {
        return popup_show(background, 0, 0) == 0 && popup_show(settings, 5, 8) == 0 && popup_show(memory, 16, 50) == 0 &&
               popup_show(menu, 5, 50) == 0;
    }

    void value(int row, const std::string& text) { popup_print(settings, row, value_column, text, screen_colour(2)); }
    // The count over three columns, so that a shorter count covers a longer one (a table holds at
    // most 508 records).
    void write_count() {
        std::string count = driver_count_text();
        // After a count of \"128\", seven drivers give \"7 \" from driver_count_text and one more
        // blank here, which wipes out the 8.
        value(drivers_row, count + std::string(count.size() < 3 ? 3 - count.size() : 0, ' '));
    }
    void write_memory(int kilobytes) { popup_print(memory, 4, 7, std::to_string(kilobytes) + " ", screen_colour(3)); }
    // Each setting is used directly as an index into its texts, so monitor must be 0 to 2 and the
    // others 0 or 1.
    void write_values() {
        value(monitor_row, monitor_texts[s.monitor]);
        value(sounds_row, on_off_texts[s.sounds]);
        value(port_row, port_init_texts[s.port_init]);
        value(preview_row, on_off_texts[s.preview]);
        value(postscript_row, on_off_texts[s.postscript]);
    }

    // A yes/no question on the message line, the answer echoed at the column; true for yes (N and
    // Esc are no).
    bool ask(const char* question, int answer_column) {
        // The message line must be showing on entry. It is taken down before its text changes, and
        // the menu text is put back at the end, so the caller finds the line as it was.
        msgline_hide(line);
        msgline_set(line, question);
        msgline_show(line);
        move_cursor(24, answer_column);
        int key = 0;
        // Other keys are ignored, and the answer counts at once, without Enter.
        do key = wait_key();
        while (key != 'Y' && key != 'y' && key != 'N' && key != 'n' && key != key_esc);
        put_char(key, 24, answer_column, line->attribute);
        msgline_hide(line);
        msgline_set(line, menu_text);
        msgline_show(line);
        return key == 'Y' || key == 'y';
    }
    // The question is 28 characters long up to its closing bracket, so the answer appears right
    // behind it in column 28.
    bool leave_without_saving() { return ask(exit_question, 28); }

    // The printer files are backed up first; when they exist and the backup could not be made,
    // the user decides whether to install without one.
    void choose_printers() {
        popup_hide(settings);
        popup_hide(memory);
        // Looked up before the backup runs, so the answer describes the files as they were found.
        const bool files_there =
            platform::file_exists(printer_files::table_file) || platform::file_exists(printer_files::controls_file);
        // The order of the tests matters: the backup is tried first, and the question appears only
        // when it failed and at least one of the two files exists. With neither file there is
        // nothing to lose, and the installation starts without asking.
        if (printer_files_backup() == 0 || !files_there || ask(no_backup_question, 67))
            install::install_printers();
        // Counted again because the installation may have changed the table; the panel is still
        // hidden and shows the new count when it returns.
        write_count();
        popup_show(settings, 5, 8);
        popup_show(memory, 16, 50);
    }

    // F7: the PostScript options when support is on, then QP3.SYS. False when the file could not be
    // written; the screen is back then.
    bool save() {
        // The PostScript screen puts its panel and menu at the same positions, 5, 8 and 5, 50, so
        // these windows make room first.
        popup_hide(memory);
        popup_hide(menu);
        popup_hide(settings);
        if (s.postscript) postscript_options(s.postscript_text, s.options);
        if (settings_write(s) == 0) {
            // The monitor choice is applied only once the file is written, so a failed save does
            // not switch the display.
            settings_apply_monitor(s);
            return true;
        }
        // After a failure the values in s are kept and the windows come back, so that the user can
        // try F7 again or leave.
        msgline_hide(line);
        msgline_set(line, save_failed_text);
        msgline_show(line);
        wait_key();
        msgline_hide(line);
        msgline_set(line, menu_text);
        msgline_show(line);
        popup_show(settings, 5, 8);
        popup_show(memory, 16, 50);
        popup_show(menu, 5, 50);
        return false;
    }

    void run() {
        // A reference to the memory shared for the whole run: item_select moves setup_item itself,
        // so the highlight is where it was when the screen is opened again.
        SetupMemory& remembered = setup_memory();
        // Seven items from row 2, column 1 of the menu window, exactly where print_labels drew
        // them.
        ItemMenu m{menu, setup_items, 7, 2, 1};
        for (;;) {
            int chosen = item_select(m, remembered.setup_item);
            switch (chosen) {
            case item_monitor:
                // Steps through 0, 1, 2 and back to 0, one step per pick.
                s.monitor = (s.monitor + 1) % 3;
                value(monitor_row, monitor_texts[s.monitor]);
                break;
            case item_printers: choose_printers(); break;
            case item_sound:
                s.sounds = 1 - s.sounds;
                value(sounds_row, on_off_texts[s.sounds]);
                break;
            case item_port:
                s.port_init = 1 - s.port_init;
                value(port_row, port_init_texts[s.port_init]);
                break;
            // The two switches share a case because the memory figure depends on both: preview
            // alone shows 326, and turning PostScript on as well makes it 342.
            case item_preview:
            case item_postscript:
                (chosen == item_preview ? s.preview : s.postscript) ^= 1;
                write_values();
                write_memory(memory_required(s.preview, s.postscript));
                break;
            case item_save:
                if (save()) return;
                break;
            // No extra keys were passed to item_select, so what is left here is the negated Esc.
            default:
                if (leave_without_saving()) return;
                break;
            }
        }
    }
};

}  // namespace

std::string driver_count_text() {
    int handle = platform::file_open(printer_files::table_file, platform::open_read);
    if (handle < 0) return " 0";
    long length = platform::file_length(handle);
    static_cast<void>(platform::file_close(handle));  // only read
    // With records of 129 bytes, a table of 1290 bytes gives \"10\" and one of 645 bytes gives \"5
    // \". An incomplete record at the end is not counted, and a failed length query counts as 0.
    std::string text = std::to_string(length < 0 ? 0 : length / static_cast<long>(printer_files::record_size));
    return text.size() == 1 ? text + " " : text;
}

int memory_required(int preview, int postscript) { return (preview ? 326 : 256) + (postscript ? 16 : 0); }

int configuration() {
    screen_init();
    clear_screen();
    ConfigScreen c;
    if (!c.create()) {
        c.release();
        popup_free(c.background);
        return 0;
    }
    c.print_labels();
    if (c.show_windows()) {
        // A first figure for the panel; it is replaced as soon as the settings are read.
        c.write_memory(256);
        c.write_count();
        settings_read(c.s);
        c.write_memory(memory_required(c.s.preview, c.s.postscript));
        c.write_values();
        msgline_show(c.line);
        c.run();
        msgline_hide(c.line);
    }
    c.release();
    popup_hide(c.background);
    popup_free(c.background);
    return 0;
}

}  // namespace setup
