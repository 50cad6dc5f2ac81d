// Topics of the designer's help file qp.kst (built from data/help/qp.txt).
#pragma once

namespace designer {

constexpr const char* help_file = "qp.kst";
constexpr int help_editing = 0;
constexpr int help_line_drawing = 1;
constexpr int help_blocks = 2;
constexpr int help_page_settings = 3;
constexpr int help_printing = 4;
constexpr int help_form_name = 5;
constexpr int help_topic_count = 6;

}  // namespace designer
