// Context help: topics of the current help file shown in a scrollable "Help Window".
#pragma once

#include <string>

namespace screen {

// Sets the current help file (at most 15 characters are kept).
void help_set_file(const std::string& name);
std::string help_file_name();
// Shows a topic until Enter or Esc: 0 shown; 1 index or help file missing, record or text not
// readable or damaged (nothing shown); 2 no memory (nothing shown).
int help_show(int topic);

}  // namespace screen
