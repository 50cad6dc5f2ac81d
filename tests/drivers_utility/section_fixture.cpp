/*
 * Builds printer sections in memory, packs them into a controls file image and writes that to disk
 * before each screen test. Every section starts from the default labels and head words, and the
 * first three then get hand-picked codes and redefinitions. The packed file is a directory of
 * offsets followed by the section bytes.
 */
#include "tests/drivers_utility/section_fixture.h"

#include "platform/bytes.h"

namespace fixture {

namespace pf = printer_files;

namespace {

// The bytes must fit the code array and a one-byte length; array bytes past the length keep what
// they held.
void set_code(pf::ControlsSection& s, int n, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), s.codes[n].code.begin());
    s.codes[n].length = static_cast<uint8_t>(bytes.size());
}

std::vector<uint8_t> text(const char* t) { return {t, t + std::char_traits<char>::length(t)}; }

}  // namespace

std::vector<pf::ControlsSection> rich_sections() {
    std::vector<pf::ControlsSection> out(printer_count);
    for (int p = 1; p <= printer_count; ++p) {
        pf::ControlsSection& s = out[static_cast<std::size_t>(p - 1)];
        pf::escape_table_set_labels(s.codes);
        for (int w = 0; w < pf::head_words; ++w) s.head.words[w] = head_word(p, w);
    }
    pf::ControlsSection& a = out[0];
    set_code(a, 0, {27, 'E'});
    // The final zero is part of the code: the length is 3, so zero does not end it.
    set_code(a, 1, {27, 32, 0});
    set_code(a, 2, {65, 34, 66});
    set_code(a, 8, {13, 10});
    set_code(a, 29, {27, '&', 'l', '6', '6', 'P'});
    set_code(a, 44, text("it's \"quoted\" 'here'"));
    set_code(a, 60, {255, 0, 127, 128});
    a.regular[196] = a.bold[196] = 45;
    a.regular[179] = '|';
    a.bold[205] = '=';
    a.regular[1] = 254;

    pf::ControlsSection& b = out[1];
    // Parentheses give 151 copies of 'w'; braces would give two bytes.
    set_code(b, 17, std::vector<uint8_t>(151, 'w'));
    set_code(b, 39, {12});
    b.ranges[0] = {255, 32, 33, 4};
    b.ranges[2] = {255, 179, 179, 16};

    pf::ControlsSection& c = out[2];
    set_code(c, 5, {' ', ' '});
    set_code(c, 6, {'\'', '\''});
    set_code(c, 7, {'"'});
    set_code(c, 56, text("  a b  "));
    return out;
}

PrinterFiles printer_files_with(const std::vector<pf::ControlsSection>& sections) {
    PrinterFiles f = printer_files();
    f.controls.assign(directory_size, 0);
    platform::write_le16(f.controls.data(), static_cast<uint16_t>(sections.size()));
    for (std::size_t k = 0; k < sections.size(); ++k) {
        // The offset is the file's size before the section is appended, so the first is
        // directory_size. Entry k lies at 2 + 2k, after the count: the third is at byte 6.
        platform::write_le16(f.controls.data() + 2 + 2 * k, static_cast<uint16_t>(f.controls.size()));
        const std::vector<uint8_t> bytes = pf::controls_section_bytes(sections[k]);
        f.controls.insert(f.controls.end(), bytes.begin(), bytes.end());
    }
    return f;
}

void SectionScreen::SetUp() {
    UtilityScreen::SetUp();
    write(dir(), files_);
}

void SectionScreen::pick(int p) {
    drivers_utility::utility.current_printer = 0;
    // Printer 3 takes two Downs, printer 1 none.
    for (int i = 1; i < p; ++i) press(platform::scan::down);
    type("\r");
}

}  // namespace fixture
