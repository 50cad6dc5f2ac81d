// The form viewer: a form's text in a scrolling window over the forms list.
#pragma once

#include <string>
#include <vector>

namespace manager {

// The lines of a form text as the viewer shows them: line feeds end lines (and are dropped), a line
// longer than 254 characters continues as the next line.
std::vector<std::string> form_text_lines(const std::string& text);

// Shows directory + name + ".frm" (name trimmed) in a 22 by 78 window at row 1, column 1 and
// scrolls it with Up, Down, PgUp, PgDn, Ctrl+Home, Ctrl+End, Left, Right, Home and End until Esc.
// A form file that is missing or empty, or a name that is no plain form name (form_name_is_plain),
// shows nothing.
void view_form(const std::string& directory, const std::string& name);

}  // namespace manager
