// Printer sections with escape codes and redefinitions of every kind, written in the form a save
// gives them, for the escape code and redefinition screens.
#pragma once

#include <vector>

#include "printer_files/controls_format.h"
#include "tests/drivers_utility/printer_fixture.h"
#include "tests/drivers_utility/screen_fixture.h"

namespace fixture {

// Three sections over the fixture's heads: printer 1 with codes of control bytes, blanks and
// quotes and with redefinitions of kinds 1, 2 and 3; printer 2 with a 151-byte code and two
// ranges; printer 3 with a few short codes.
std::vector<printer_files::ControlsSection> rich_sections();
// The fixture's table with a controls file holding the sections in slot order.
PrinterFiles printer_files_with(const std::vector<printer_files::ControlsSection>& sections);

// A screen of the utility over the rich sections.
class SectionScreen : public screen_test::UtilityScreen {
protected:
    void SetUp() override;
    // Keys that pick printer p from the printer list (opened on printer 1).
    static void pick(int p);
    const std::vector<printer_files::ControlsSection> sections_ = rich_sections();
    const PrinterFiles files_ = printer_files_with(sections_);
};

}  // namespace fixture
