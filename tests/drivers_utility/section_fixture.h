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
// Printer 3's head as the file holds it, written out byte by byte (the 27 words of head_word(3, w)
// in little-endian order), for tests that check a saved section against literal bytes.
inline const std::vector<uint8_t> printer3_head_bytes = {
    26, 0, 3, 0, 46, 1, 47, 1, 48, 1, 49, 1, 50, 1, 51, 1, 0,  0,  0,  3,  0,  0, 14, 0, 15, 0, 57,
    1,  58, 1, 59, 1, 60, 1, 20, 0, 21, 0, 63, 1, 64, 1, 65, 1, 66, 1, 26, 0, 208, 11, 16, 0, 103, 0};
// Printer 3's section starts at this offset of the fixture's controls file: the last in slot order.
inline std::size_t printer3_section_offset(const std::vector<uint8_t>& controls) {
    return static_cast<std::size_t>(controls[6] | controls[7] << 8);
}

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
