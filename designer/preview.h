// The print preview (F6): the form's pages as they will print, with a rule where a page ends.
#pragma once

#include <string>
#include <vector>

#include "designer/form_text.h"
#include "designer/page_settings.h"
#include "printer_files/controls_format.h"

namespace designer {

// One row of the preview: a line of the form, or the rule before page `page` (2, 3, ...).
struct PreviewRow {
    int line = -1;  // -1 for a rule
    int page = 1;   // the page the row belongs to
};

// The rows: every line, and a rule before each page after the first (pages of lines_per_page
// lines).
std::vector<PreviewRow> preview_rows(int line_count, int lines_per_page);

// Shows the preview until Esc. The characters are those the printer prints (printer null: the
// characters themselves); the cells past the page's width are dimmed. The screen is the caller's
// to draw again afterwards.
void preview_show(const std::string& name, const FormLines& lines, const PageSettings& page,
                  const printer_files::ControlsSection* printer, const std::string& printer_name);

}  // namespace designer
