// The Change Printer Driver Screen (main-menu item F3): the PrinterControls head of one printer's
// section of quillpad.cfg, edited field by field.
#pragma once

#include "drivers_utility/field_edit.h"
#include "drivers_utility/screen_layout.h"

namespace drivers_utility {

// The fields of the screen, in table order.
enum ChangeDriverField : int {
    cd_width, cd_height, cd_cpi_whole, cd_cpi_fraction, cd_timeout,
    cd_baud, cd_parity, cd_stop_bits, cd_data_bits,
    cd_control, cd_reposition, cd_letter_quality,
    cd_portrait_draft, cd_landscape_draft, cd_portrait_final, cd_landscape_final,
    cd_gfx_draft_horiz, cd_gfx_draft_vert, cd_gfx_final_horiz, cd_gfx_final_vert,
    cd_portrait_text_horiz, cd_portrait_text_vert, cd_portrait_graph_horiz, cd_portrait_graph_vert,
    cd_landscape_text_horiz, cd_landscape_text_vert, cd_landscape_graph_horiz, cd_landscape_graph_vert,
    change_driver_field_count
};

// Fields over the 54 bytes of a PrinterControls head.
extern const Field change_driver_fields[change_driver_field_count];
extern const Layout change_driver_layout;

// Runs the screen; returns to the main menu.
int change_driver_screen();

}  // namespace drivers_utility
