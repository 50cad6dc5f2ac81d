/*
 * Shows a form on screen as a scrollable list of rows, each either a form line or a page rule. The
 * rows are built once, before the key loop; after that a key changes only the scroll position, and
 * the next pass redraws the title and body from it. Characters are translated for the printer
 * while they are drawn, so the form's own text is never altered.
 */
#include "designer/preview.h"

#include <algorithm>
#include <cstdio>

#include "designer/help_topics.h"
#include "designer/printing.h"
#include "screen/help.h"
#include "screen/message.h"
#include "screen/screen.h"

using namespace screen;

namespace designer {

namespace {

constexpr int body_top = 1, body_rows = 23;
constexpr int paper_attribute = 0x70, beyond_attribute = 0x08, rule_attribute = 0x1E;
constexpr const char* legend =
    " \x18\x19 PgUp PgDn Home End=Move   \x1b\x1a=Scroll   ALT+H=Help                   ESC=Exit";

// Lines and page are references, so both must outlive the preview.
struct Preview {
    const FormLines& lines;
    const PageSettings& page;
    const printer_files::ControlsSection* printer;
    std::vector<PreviewRow> rows;
    // Top counts rows, rules included, so it is not a line number of the form.
    int top = 0, left = 0;
    int page_columns = 0;
};

void draw_row(const Preview& p, int screen_row, int index) {
    // Rows past the end are blanked, which happens when the form has fewer rows than the body.
    if (index >= static_cast<int>(p.rows.size())) {
        put_text(screen_row, 0, std::string(80, ' '), 0x07);
        return;
    }
    const PreviewRow& row = p.rows[static_cast<std::size_t>(index)];
    if (row.line < 0) {
        std::string rule(80, '\xC4');
        const std::string label = " Page " + std::to_string(row.page) + " ";
        rule.replace(2, label.size(), label);
        put_text(screen_row, 0, rule, rule_attribute);
        return;
    }
    const std::string& line = p.lines[static_cast<std::size_t>(row.line)];
    for (int c = 0; c < 80; ++c) {
        const int column = p.left + c;
        uint8_t ch = ' ';
        if (column < static_cast<int>(line.size())) {
            ch = static_cast<uint8_t>(line[static_cast<std::size_t>(column)]);
            if (p.printer != nullptr) ch = printed_character(ch, *p.printer);
        }
        // The page edge sets the colour, not the text: a short line still shows paper up to the
        // edge, and text beyond it stays readable but dimmed.
        put_char(ch, screen_row, c, column < p.page_columns ? paper_attribute : beyond_attribute);
    }
}

void draw(const Preview& p, const std::string& name, const std::string& printer_name) {
    const int pages = p.rows.empty() ? 1 : p.rows.back().page;
    const int page_now = p.rows.empty() ? 1 : p.rows[static_cast<std::size_t>(p.top)].page;
    char text[160];
    std::snprintf(text, sizeof text, " Print Preview  %-8s  Page %d of %d  %d lines, %d columns  %s", name.c_str(),
                  page_now, pages, lines_per_page(p.page), p.page_columns, printer_name.c_str());
    std::string title = text;
    // Pads a short title to clear the whole top row and cuts a long one at 80.
    title.resize(80, ' ');
    put_text(0, 0, title, screen_colour(7));
    for (int r = 0; r < body_rows; ++r) draw_row(p, body_top + r, p.top + r);
}

}  // namespace

std::vector<PreviewRow> preview_rows(int line_count, int lines_per_page) {
    std::vector<PreviewRow> rows;
    rows.reserve(static_cast<std::size_t>(line_count + line_count / std::max(lines_per_page, 1) + 1));
    for (int n = 0; n < line_count; ++n) {
        const int page = n / std::max(lines_per_page, 1) + 1;
        if (n > 0 && n % lines_per_page == 0) rows.push_back({-1, page});
        rows.push_back({n, page});
    }
    return rows;
}

void preview_show(const std::string& name, const FormLines& lines, const PageSettings& page,
                  const printer_files::ControlsSection* printer, const std::string& printer_name) {
    Preview p{lines, page, printer, preview_rows(static_cast<int>(lines.size()), lines_per_page(page))};
    p.page_columns = columns_per_page(page);
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    // The wider of the longest line and the page sets the limit, so both can be scrolled fully
    // into view: 144 columns allow 64 steps to the right.
    const int max_left = std::max(0, std::max(static_cast<int>(widest), p.page_columns) - 80);
    // Stops with the last row at the bottom of the body: 70 rows give 70 - 23 = 47. Since a form
    // that fits gives 0, top stays a valid index whenever there are rows.
    const int max_top = std::max(0, static_cast<int>(p.rows.size()) - body_rows);
    MessageLine* line = message_show(legend);
    cursor_set_shape(cursor_hidden_shape());
    for (;;) {
        draw(p, name, printer_name);
        const int key = wait_key();
        if (key == key_esc) break;
        switch (key) {
            case key_up: p.top = std::max(0, p.top - 1); break;
            case key_down: p.top = std::min(max_top, p.top + 1); break;
            case key_page_up: p.top = std::max(0, p.top - body_rows); break;
            case key_page_down: p.top = std::min(max_top, p.top + body_rows); break;
            case key_home:
            case key_ctrl_home: p.top = 0; break;
            case key_end:
            case key_ctrl_end: p.top = max_top; break;
            case key_left: p.left = std::max(0, p.left - 1); break;
            case key_right: p.left = std::min(max_left, p.left + 1); break;
            case key_f1:
            case key_alt_h: help_show(help_printing); break;
            default: break;
        }
    }
    message_remove(line);
}

}  // namespace designer
