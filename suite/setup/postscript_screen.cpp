/*
 * Lets the user edit the PostScript printing options and turns them back into the argument text.
 * postscript_options parses the text into the options, runs the screen on them and builds the text
 * again from the result. PostScriptScreen changes the options in place, so Esc ends the screen and
 * keeps what was chosen; there is no way to cancel. A second window with the serial settings is
 * visible just while the chosen port is a serial one, and Alt+P opens the menu that changes them.
 * Menu positions and field texts are kept in SetupMemory between visits.
 */
#include "suite/setup/postscript_screen.h"

#include <vector>

#include "screen/field.h"
#include "screen/keys.h"
#include "screen/msgline.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "suite/setup/item_select.h"

using namespace screen;

namespace setup {

namespace {

constexpr int key_alt_p = 256 + 25;

constexpr const char* orientation_texts[2] = {"Portrait ", "Landscape"};
constexpr const char* page_size_texts[2] = {"11", "14"};
// Indexed like page_size_texts: page size 11 gives 66 lines and 14 gives 51. The blank fills the
// three places of the field, so that a longer number is covered.
constexpr const char* default_lines[2] = {"66 ", "51 "};

constexpr const char* postscript_items[8] = {
    "F1 Choose Orientation  ", "F2 Choose Page Size    ", "F3 Choose Point Size   ", "F4 Choose Port         ",
    "F5 Choose Lines/Page   ", "F6 Top Margin          ", "F7 Left Margin         ", "F8 Bottom Margin       ",
};
constexpr const char* serial_items[4] = {
    "F1 Choose Baud Rate  ", "F2 Choose Parity     ", "F3 Choose Data Bits  ", "F4 Choose Handshake  ",
};

constexpr const char* options_text =
    "  ENTER=Select Item                                          ESC=Exit & Save";
constexpr const char* serial_port_text =
    "  ENTER=Select Item.   ALT+P To Modify Serial Port Options.  ESC=Exit & Save";
constexpr const char* serial_options_text =
    "  ENTER=Select Item                                                 ESC=Exit";
constexpr const char* bad_value_text =
    "  No Blanks Inside A Value, And Not Empty            ...Strike any key      ";

// Rows of the options panel.
constexpr int orientation_row = 3, page_size_row = 4, point_size_row = 5, port_row = 6;
constexpr int lines_row = 12, top_row = 13, left_row = 14, bottom_row = 15;
constexpr int value_column = 22;
constexpr int panel_top = 5, panel_left = 8;
constexpr int serial_value_column = 20;

// Both references belong to the caller and must outlive the screen; every change to o reaches the
// caller's options immediately.
struct PostScriptScreen {
    PostScriptOptions& o;
    SetupMemory& memory;
    Window* panel = nullptr;
    Window* menu = nullptr;
    Window* serial = nullptr;
    Window* serial_menu = nullptr;
    MessageLine* lines[3] = {};  // options, serial port, serial options
    // Kept in step by show_serial and hide_serial alone, so that the window and its message line
    // are shown and hidden in pairs.
    bool serial_shown = false;

    // Tries to make all the windows and lines and judges them together at the end; after a false
    // result the caller still has to call release, because some of them may exist.
    bool create() {
        const int role2 = screen_colour(2);
        panel = popup_create(17, 35, 2, role2, nullptr, role2);
        menu = popup_create(11, 25, 1, role2, nullptr, role2);
        serial = popup_create(4, 32, 0, role2, nullptr, role2);
        serial_menu = popup_create(7, 25, 1, role2, nullptr, role2);
        const char* texts[3] = {options_text, serial_port_text, serial_options_text};
        for (int i = 0; i < 3; ++i) {
            lines[i] = msgline_create(24, 80, screen_colour(7));
            msgline_set(lines[i], texts[i]);
        }
        return panel && menu && serial && serial_menu && lines[0] && lines[1] && lines[2];
    }
    void release() {
        for (MessageLine* line : lines) msgline_free(line);
        for (Window* w : {serial_menu, serial, menu, panel}) popup_free(w);
    }

    void print_labels() {
        const int role2 = screen_colour(2);
        const std::string rule(33, '\xC4');
        // The panel rows 7 to 10 have no labels: the serial window, four rows high, is shown over
        // them.
        const WindowLabel labels[] = {
            {1, 1, "   PostScript Printing Options", 2}, {2, 1, rule.c_str(), 2},
            {3, 1, "  Orientation    :", 2},             {4, 1, "  Page Size      :", 2},
            {5, 1, "  Point Size     :", 2},             {6, 1, "  Printer Port   :", 2},
            {11, 1, rule.c_str(), 2},                    {12, 1, "  Lines Per Page :", 2},
            {13, 1, "  Top Margin     :         in.", 2}, {14, 1, "  Left Margin    :         in.", 2},
            {15, 1, "  Bottom Margin  :         in.", 2}, {0, 0, nullptr, 0},
        };
        popup_print_list(panel, labels);
        popup_print(menu, 1, 1, "  PostScript Options   ", role2);
        for (int i = 0; i < 8; ++i) popup_print(menu, 2 + i, 1, postscript_items[i], role2);
        const char* serial_labels[4] = {"BaudRate       :", "Parity         :", "Data Bits      :", "Handshake      :"};
        for (int i = 0; i < 4; ++i) popup_print(serial, i, 1, serial_labels[i], role2);
        popup_print(serial_menu, 1, 1, "  Serial Port Options", role2);
        for (int i = 0; i < 4; ++i) popup_print(serial_menu, 2 + i, 1, serial_items[i], role2);
    }

    void value(int row, const std::string& text) { popup_print(panel, row, value_column, text, screen_colour(2)); }
    // The choices are indexes into their text tables and must be in range, while the sizes, lines
    // and margins are kept as text and printed as they are.
    void write_values() {
        value(orientation_row, orientation_texts[o.orientation]);
        value(page_size_row, page_size_texts[o.page_length]);
        value(point_size_row, o.point_size);
        value(port_row, port_names[o.port]);
        value(lines_row, o.lines_per_page);
        value(top_row, o.top_margin);
        value(left_row, o.left_margin);
        value(bottom_row, o.bottom_margin);
    }
    void write_serial_values() {
        const int role2 = screen_colour(2);
        popup_print(serial, 0, serial_value_column, baud_texts[o.baud], role2);
        popup_print(serial, 1, serial_value_column, parity_texts[o.parity], role2);
        popup_print(serial, 2, serial_value_column, data_bits_texts[o.data_bits], role2);
        popup_print(serial, 3, serial_value_column, handshake_texts[o.handshake], role2);
    }

    // Stepping from one serial port to the next calls this again, and the check keeps the window
    // from being shown twice. Screen row 12 is row 7 of the panel, just below the printer port.
    void show_serial() {
        if (serial_shown) return;
        popup_show(serial, 12, 10);
        msgline_show(lines[1]);
        serial_shown = true;
    }
    // Undoes show_serial in reverse order; it may be called when nothing is shown, as at the end
    // of run.
    void hide_serial() {
        if (!serial_shown) return;
        msgline_hide(lines[1]);
        popup_hide(serial);
        serial_shown = false;
    }

    // An input field over a value of the panel, starting from the field's last text.
    void edit(int row, const char* mask, std::string& last, std::string& option) {
        // The user edits a copy, so Esc leaves both the remembered text and the option unchanged.
        std::string typed = last;
        for (;;) {
            // The field wants screen positions, not window positions: the point size in panel row
            // 5, column 22 is edited at screen row 10, column 30.
            int key = edit_field(panel_top + row, panel_left + value_column, typed, mask, {key_enter, key_esc},
                                 screen_colour(6), screen_colour(2), -1);
            // The typed characters are still on the screen, so the option is padded to the width
            // of the mask: an option of two characters in a field of four gets two blanks.
            if (key == key_esc) {
                // The option stays; the field's place shows it again.
                value(row, option + std::string(field_expand_mask(mask).size() > option.size()
                                                    ? field_expand_mask(mask).size() - option.size()
                                                    : 0,
                                                ' '));
                return;
            }
            // The check only decides whether the text is accepted. A refused text stays in the
            // field for correction, and if the message line cannot be made, the field simply opens
            // again.
            if (!postscript_field_value(typed).empty()) break;
            MessageLine* bad = msgline_create(24, 80, screen_colour(7));
            if (bad != nullptr) {
                msgline_set(bad, bad_value_text);
                msgline_show(bad);
                wait_key();
                msgline_hide(bad);
                msgline_free(bad);
            }
        }
        // Remembered for the next edit of this field and stored as the option, both exactly as
        // typed.
        last = typed;
        option = typed;
        value(row, option);
    }

    // Expects the serial window to be visible, since the new values are printed there after each
    // pick; run makes sure of it by testing the port first.
    void serial_options() {
        popup_show(serial_menu, 5, 50);
        ItemMenu m{serial_menu, serial_items, 4, 2, 1};
        for (;;) {
            int chosen = item_select(m, memory.serial_item);
            // Esc just closes this menu; the values picked so far are already in the options.
            if (chosen < 0) break;
            switch (chosen) {
            case 0: o.baud = (o.baud + 1) % baud_count; break;
            case 1: o.parity = (o.parity + 1) % parity_count; break;
            case 2: o.data_bits = 1 - o.data_bits; break;
            default: o.handshake = (o.handshake + 1) % handshake_count; break;
            }
            write_serial_values();
        }
        popup_hide(serial_menu);
    }

    void run() {
        print_labels();
        popup_show(panel, panel_top, panel_left);
        popup_show(menu, 5, 50);
        msgline_show(lines[0]);
        write_values();
        write_serial_values();
        // The port read from the text may already be a serial one, so the window is needed before
        // the first key.
        if (port_is_serial(o.port)) show_serial();

        ItemMenu m{menu, postscript_items, 8, 2, 1};
        for (;;) {
            int chosen = item_select(m, memory.postscript_item, {key_alt_p});
            if (chosen == -key_esc) break;
            if (chosen == -key_alt_p) {
                // Without a serial port the options have no window to appear in, so Alt+P does
                // nothing.
                if (!port_is_serial(o.port)) continue;
                // The serial menu opens at the same place, so this menu is hidden until it is
                // closed.
                popup_hide(menu);
                msgline_show(lines[2]);
                serial_options();
                msgline_hide(lines[2]);
                popup_show(menu, 5, 50);
                // Index 3 is the port item, so the highlight returns to the port whose options
                // were just changed.
                memory.postscript_item = 3;
                continue;
            }
            switch (chosen) {
            case 0:
                o.orientation = 1 - o.orientation;
                value(orientation_row, orientation_texts[o.orientation]);
                break;
            case 1:
                o.page_length = 1 - o.page_length;
                // A new page size replaces the lines per page, even a number the user typed; going
                // from 11 to 14 puts 51 there, and F5 can change it afterwards.
                o.lines_per_page = default_lines[o.page_length];
                value(page_size_row, page_size_texts[o.page_length]);
                value(lines_row, o.lines_per_page);
                break;
            case 2: edit(point_size_row, "99.9", memory.point_size, o.point_size); break;
            case 3:
                // Each pick moves to the next port and wraps to the first after the last; the
                // serial window follows the new port.
                o.port = (o.port + 1) % port_count;
                value(port_row, port_names[o.port]);
                if (port_is_serial(o.port)) show_serial();
                else hide_serial();
                break;
            case 4: edit(lines_row, "999", memory.lines_per_page, o.lines_per_page); break;
            case 5: edit(top_row, "99.9", memory.top_margin, o.top_margin); break;
            case 6: edit(left_row, "99.9", memory.left_margin, o.left_margin); break;
            default: edit(bottom_row, "99.9", memory.bottom_margin, o.bottom_margin); break;
            }
        }
        // The serial window lies on the panel, so it goes first and the panel last.
        hide_serial();
        msgline_hide(lines[0]);
        popup_hide(menu);
        popup_hide(panel);
    }
};

}  // namespace

SetupMemory& setup_memory() {
    // Created on the first call and kept until the program ends, so the configuration screen and
    // the PostScript screen share one set of positions and texts.
    static SetupMemory memory;
    return memory;
}

std::string postscript_field_value(const std::string& typed) {
    std::string value = trim_blanks(typed);
    // An emptied field still holds its mask's point: a value without a digit is empty too.
    const bool has_digit = value.find_first_of("0123456789") != std::string::npos;
    // \"10.5\" is returned as it is, while \"1 .5\" gives an empty string for the blank inside and
    // \" . \" for having no digit. An empty result therefore means a refused value.
    return has_digit && value.find(' ') == std::string::npos ? value : std::string();
}

void postscript_options(std::string& text, PostScriptOptions& options) {
    PostScriptScreen s{options, setup_memory()};
    // When the screen cannot be made, the text has not been parsed yet, so both text and options
    // stay as the caller passed them.
    if (!s.create()) {
        s.release();
        return;
    }
    // Must come before run, which prints the options and uses them as indexes from its first step.
    postscript_text_parse(text, options);
    s.run();
    text = postscript_text_build(options);
    s.release();
}

}  // namespace setup
