/*
 * Converts between a form's text and its lines, splitting on reading and joining on saving or
 * measuring. Both joins share one helper and differ only in the line end.
 */
#include "designer/form_text.h"

namespace designer {

bool form_lines_from_text(const std::string& text, FormLines& lines) {
    lines.assign(1, std::string());
    bool whole = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n') {
            // Without this, "A\n" would give two lines, the second one empty.
            if (at + 1 == text.size()) break;  // the last line's own line end
            // Returning here leaves the lines read so far in place, so the caller still gets a
            // usable beginning.
            if (static_cast<int>(lines.size()) == max_lines) return false;
            lines.emplace_back();
            continue;
        }
        // Checked before a character is added, so exactly 297 characters stay whole, while 298
        // become lines of 297 and 1.
        if (static_cast<int>(lines.back().size()) == max_line_length) {
            if (static_cast<int>(lines.size()) == max_lines) return false;
            lines.emplace_back();
            whole = false;
        }
        lines.back() += c;
    }
    return whole;
}

namespace {

std::string joined(const FormLines& lines, const char* end) {
    std::string bytes;
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.size() + 2;
    bytes.reserve(n);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += end;
    }
    return bytes;
}

}  // namespace

std::string form_file_bytes(const FormLines& lines) { return joined(lines, "\r\n"); }

std::string form_measured_text(const FormLines& lines) { return joined(lines, "\n"); }

}  // namespace designer
