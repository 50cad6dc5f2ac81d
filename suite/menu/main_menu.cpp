/*
 * Runs the main menu as a loop: clear the screen, draw the frame, let menu_pick give an item
 * index, then act on it. The forms manager, the configuration and the product information come
 * back to the loop, while the designer, the drivers and Esc leave it, and the picked number itself
 * becomes the result. The forms manager can also end the loop by reporting a chosen form. When the
 * result is the designer, its hand-off files are written before the return.
 */
#include "suite/menu/main_menu.h"

#include <cstdint>
#include <cstring>

#include "common/dates.h"
#include "common/disk.h"
#include "common/text.h"
#include "screen/menu.h"
#include "screen/screen.h"
#include "suite/menu/product_info.h"
#include "suite/menu/suite_screens.h"
#include "suite/setup/handoff_files.h"

using namespace common;
using namespace screen;

namespace menu {

namespace {

constexpr uint8_t frame_attribute = 0x19;
constexpr uint8_t clock_attribute = 0x0E;
constexpr uint8_t title_attribute = 0x1F;
constexpr uint8_t status_attribute = 0x70;
constexpr uint8_t highlight_attribute = 0x70;
constexpr uint8_t item_attribute = 0x0E;

constexpr const char* title = "Quillpad Version 6.0 - Main Menu";

// Item indexes, in the order of the table below.
enum Item : int { item_designer = 0, item_manager = 1, item_configuration = 2, item_drivers = 3,
                  item_information = 4 };

// The rows must keep the order of Item, and the indexes 0 and 3 must stay equal to
// main_menu_designer and main_menu_drivers, because a pick is returned unchanged as the exit code.
const MenuItem items[] = {
    {"F1 Quillpad's Forms Designer", -1},
    {"F2 Quillpad's Forms Manager ", -1},
    {"F3 Quillpad's Configuration ", -1},
    {"F4 Quillpad's DriverDesk    ", -1},
    {"F5 KEST Product Information ", -1},
    {nullptr, -1},
};

// The title has 32 characters, so it starts in column (80 - 32) / 2 = 24; an odd remainder is
// rounded down, as with 17 characters, which start in column 31.
int centred_column(const char* text) { return (80 - static_cast<int>(std::strlen(text))) / 2; }

// F1 after the forms manager showed another forms directory than the suite directory in this run:
// that directory goes to the designer as a transfer text of the directory alone, and the designer
// makes its new form there.
void hand_over_forms_directory() {
    std::string shown = forms_directory_shown(), here = current_dir();
    if (is_blank(shown)) return;
    dir_slash(shown, true);
    dir_slash(here, true);
    // Both paths went through the same steps before this comparison; when they agree, no transfer
    // file is written.
    if (copy_upper_trim(shown) == copy_upper_trim(here)) return;
    setup::transfer_write_form(shown, "");
}

}  // namespace

void main_menu_draw_frame() {
    scroll_region(0, frame_attribute, 1, 0, 23, 79, 0);
    draw_box(2, 1, 0, 23, 79, frame_attribute);

    put_text(0, 2, date_long(date_today()), clock_attribute);
    put_text(0, 72, time_text(), clock_attribute);

    put_text(2, centred_column(title), title, title_attribute);

    scroll_region(0, status_attribute, 24, 0, 24, 79, 0);
    put_text(24, centred_column("ENTER=Select Item"), "ENTER=Select Item", status_attribute);
    put_text(24, 71, "ESC=Exit", status_attribute);
}

int main_menu() {
    int result = main_menu_no_window;
    bool form_chosen = false;  // the forms manager named a form in qptrn.$$$
    for (;;) {
        clear_screen();
        main_menu_draw_frame();

        result = menu_pick({.frame_style = 2,
                            .item_column = 3,
                            .first_item_row = 2,
                            .initial_item = item_designer,
                            .options = menu_blank_lines | menu_function_keys,
                            .highlight_attribute = highlight_attribute,
                            .normal_attribute = item_attribute,
                            .items = items});

        if (result == item_manager) {
            if (run_forms_manager() == forms_manager_load_form) {
                result = main_menu_designer;
                // qptrn.$$$ already names the chosen form; the flag keeps
                // hand_over_forms_directory from replacing it with a bare directory below.
                form_chosen = true;
                break;
            }
        } else if (result == item_configuration) {
            run_configuration();
        } else if (result == item_information) {
            product_information();
        } else {
            break;
        }
    }
    if (result == main_menu_designer) {
        setup::qp3param_write();
        if (!form_chosen) hand_over_forms_directory();
    }
    clear_screen();
    return result;
}

}  // namespace menu
