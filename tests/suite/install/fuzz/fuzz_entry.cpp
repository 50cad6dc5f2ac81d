/*
 * Checks one driver file in stages and returns a message at the first check that fails. A refused
 * file needs only a valid line number; an accepted one is turned into a section, loaded back and
 * compared code by code, then merged twice into an empty set. The section is built once, and its
 * size decides in the last stage whether the merge must succeed and how long the controls file
 * must be.
 */
#include "tests/suite/install/fuzz/fuzz_entry.h"

#include <algorithm>
#include <map>

#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"
#include "suite/install/driver_file.h"
#include "suite/install/merge.h"

namespace install_fuzz {

namespace pf = printer_files;

std::string fuzz_driver_file(const uint8_t* data, std::size_t size) {
    install::DriverDefinition d;
    install::DriverRead read = install::driver_parse(data, size, d);
    if (read.status != install::driver_ok) {
        if (read.line < 0 || read.line >= install::driver_line_count) return "refusal without its line";
        return {};
    }
    if (d.name.empty() || d.name.size() > pf::name_chars) return "name of " + std::to_string(d.name.size());
    for (const std::string& a : d.attribute_names)
        if (a.size() > pf::attribute_chars) return "attribute name of " + std::to_string(a.size());

    // The section reads back whole, up to its end mark, with every code the driver gave.
    std::vector<uint8_t> section = install::driver_section_bytes(d);
    pf::ControlsSection loaded;
    pf::LoadResult r = pf::controls_load_section(section.data() + pf::head_size, section.size() - pf::head_size, loaded);
    if (r.stop != pf::LoadStop::end_mark) return "the section does not read back to its end mark";
    // An end mark found earlier would mean that bytes of the section were never read, although the
    // load itself looked successful.
    if (r.used != section.size() - pf::head_size) return "the section's end mark is not its last byte";
    // A number given twice keeps the code of its later line.
    std::map<int, const std::vector<uint8_t>*> last;
    // The map points into d.codes, so d must not change until the comparison is done.
    for (const install::EscapeLine& e : d.codes) last[e.number] = &e.code;
    for (const auto& [number, code] : last) {
        const pf::EscapeCode& c = loaded.codes[static_cast<std::size_t>(number)];
        if (c.length != code->size() || !std::equal(code->begin(), code->end(), c.code.begin()))
            return "code " + std::to_string(number) + " differs";
    }

    // Installed twice over a new set: the second is skipped, the directory names the one section.
    install::PrinterFileBytes files;
    install::MergeReport report;
    std::vector<install::DriverSource> drivers(2);
    for (auto& s : drivers) s.bytes.assign(data, data + size);
    int result = install::merge_bytes(install::merge_overwrite, files, drivers, report);
    // The controls file is a directory of 124 bytes followed by the section. If that exceeds the
    // limit, both copies must be refused and nothing installed.
    if (section.size() + 124 > pf::max_file_size) {
        if (result != install::merge_nothing || report.installed != 0) return "an oversized set was not refused";
        return {};
    }
    // Both sources hold the same bytes, so a count of 2 would mean that the repeated driver was
    // not recognised.
    if (result != install::merge_done || report.installed != 1) return "a valid driver was not installed";
    if (files.table.size() != pf::record_size) return "table of " + std::to_string(files.table.size());
    pf::SlotDirectory dir;
    if (pf::slot_directory_read(files.controls.data(), files.controls.size(), dir) != 0 || dir.count != 1)
        return "the directory does not read";
    if (pf::slot_check(1, dir, static_cast<long>(files.controls.size())) != 0) return "slot 1 has no section";
    if (files.controls.size() != 124 + section.size()) return "controls file of " + std::to_string(files.controls.size());
    return {};
}

}  // namespace install_fuzz
