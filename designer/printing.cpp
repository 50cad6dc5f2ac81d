/*
 * Turns a form into the byte stream for the current printer and sends it. The section that
 * current_printer_read fills supplies the escape codes and redefinitions print_bytes works from,
 * and print_to_printer hands the finished bytes over as one job. The preview uses
 * printed_character too, so screen and paper follow the same redefinitions.
 */
#include "designer/printing.h"

#include "drivers_utility/quillpad_sys.h"
#include "platform/printer.h"
#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"

namespace designer {

namespace {

using printer_files::ControlsSection;

// Ranges 1-4 of the range redefinitions.
int range_of(uint8_t c) {
    // The result is an index into the printer's ranges, counted from 0: character 200 gives 2.
    // Characters 32 to 127 belong to no range and give -1.
    if (c <= 31) return 0;
    if (c < 128) return -1;
    if (c <= 178) return 1;
    if (c <= 218) return 2;
    return 3;
}

void append_code(std::string& out, const ControlsSection& printer, int number) {
    const printer_files::EscapeCode& code = printer.codes[static_cast<std::size_t>(number)];
    // The length decides how much is copied, so a code may contain zero bytes, and one of length 0
    // adds nothing without a check by the caller.
    out.append(reinterpret_cast<const char*>(code.code.data()), code.length);
}

bool has_code(const ControlsSection& printer, int number) {
    return printer.codes[static_cast<std::size_t>(number)].length != 0;
}

int cpi_code(int cpi) {
    switch (cpi) {
        case 10: return code_10_cpi;
        case 12: return code_12_cpi;
        case 15: return code_15_cpi;
        case 17: return code_17_cpi;
        default: return -1;
    }
}

int lpi_code(int lpi) {
    switch (lpi) {
        case 6: return code_6_lpi;
        case 8: return code_8_lpi;
        default: return -1;
    }
}

}  // namespace

uint8_t printed_character(uint8_t c, const ControlsSection& printer) {
    // Characters 0 and 255 skip this lookup and can be replaced only through their range.
    if (c >= 1 && c <= 254 && printer.regular[c] != 0) return static_cast<uint8_t>(printer.regular[c]);
    const int range = range_of(c);
    if (range >= 0) {
        const printer_files::RangeRedefinition& r = printer.ranges[static_cast<std::size_t>(range)];
        if (r.in_use != 0 && r.regular != 0) return static_cast<uint8_t>(r.regular);
    }
    return c;
}

std::string print_bytes(const FormLines& lines, const PageSettings& page, const ControlsSection& printer) {
    std::string out;
    append_code(out, printer, code_initialize);
    if (const int cpi = cpi_code(page.cpi); cpi >= 0) append_code(out, printer, cpi);
    if (const int lpi = lpi_code(page.lpi); lpi >= 0) append_code(out, printer, lpi);
    for (const std::string& line : lines) {
        // Only form text is translated; escape codes are appended as they stand, so a redefinition
        // cannot change them.
        for (const char c : line) out += static_cast<char>(printed_character(static_cast<uint8_t>(c), printer));
        if (has_code(printer, code_cr_lf))
            append_code(out, printer, code_cr_lf);
        else
            out += "\r\n";
    }
    if (has_code(printer, code_ff_override))
        append_code(out, printer, code_ff_override);
    else
        out += '\f';
    append_code(out, printer, code_reset);
    return out;
}

int current_printer_read(CurrentPrinter& out) {
    drivers_utility::QuillpadSys sys;
    int current = drivers_utility::quillpad_sys_read(sys) ? sys.current_printer : 0;
    printer_files::TableList list;
    const int count = printer_files::table_list(list, current);
    // A negative count is an error result and is passed on; an empty table gets a result of its
    // own.
    if (count < 0) return count;
    if (count == 0) return printer_files::pf_no_such_printer;
    printer_files::ControlsView view;
    // The index in quillpad.sys counts from 0, printer numbers from 1. The output is filled only
    // after this succeeds, so a failure leaves it untouched.
    const int slot = printer_files::controls_open(current + 1, true, view);
    if (slot < 0) return slot;
    out.number = current + 1;
    out.name = printer_files::record_name(view.record);
    out.section = view.section;
    return 0;
}

bool print_to_printer(const std::string& bytes, const std::string& title) {
    // The job is closed even after a short write, and success needs both steps.
    const long written = platform::printer_write(bytes.data(), bytes.size());
    // Handed over as one job; a printout the spooler did not take is reported (and kept in print.out).
    const bool handed_over = platform::printer_close(title);
    return written == static_cast<long>(bytes.size()) && handed_over;
}

}  // namespace designer
