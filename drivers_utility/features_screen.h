// The "Available  Features  Information" screen (main-menu item F2): browse the printers of
// quillpad.tbl and edit one printer's attribute names and feature bits.
#pragma once

#include <span>

#include "drivers_utility/field_edit.h"
#include "drivers_utility/screen_layout.h"

namespace drivers_utility {

// The fields of the screen, in table order.
enum FeaturesField : int {
    attribute_1, attribute_2, attribute_3, attribute_4,
    attribute_5, attribute_6, attribute_7, attribute_8,
    portrait_final, sideways_final, portrait_draft, sideways_draft,
    cpi_10, cpi_12, cpi_15, cpi_17,
    lpi_6, lpi_8, copies, cancel,
    features_field_count
};

// Fields over the 129 bytes of a PrinterRecord.
extern const Field features_fields[features_field_count];
extern const Layout features_layout;

// Runs the screen; returns to the main menu.
int features_screen();

}  // namespace drivers_utility
