// The page settings dialogue (F7): page size, characters per inch and lines per inch.
#pragma once

#include "designer/page_settings.h"

namespace designer {

// Shows the settings in a window; Up and Down choose a setting, Left, Right and the space bar
// change it, Enter takes the settings, Esc leaves them as they were, F1 or Alt+H shows help.
// True when Enter took settings that differ from the ones given.
bool page_dialog(PageSettings& page);

// The text the dialogue shows for a page size code: the code and the forms list's name.
std::string page_size_text(int code);

}  // namespace designer
