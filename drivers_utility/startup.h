// Start-up of drvdesk before the main menu: video mode, windows and menus.
#pragma once

namespace drivers_utility {

// Screen numbers of the menus made at start.
constexpr int main_menu = 0;
constexpr int code_list_menu = 1;     // bit-set lists and codes
constexpr int printer_list_menu = 3;  // printer pick list
constexpr int range_list_menu = 4;    // character ranges

// Chooses the video mode from quillpad.sys (keeping mode 7 on a monochrome display) or, when the
// file is missing or short, by asking on the console; sets it and takes the current printer and
// kept value from the file.
void video_mode_choose();

// After win_startup: the status lines, the menus 0, 1, 3 and 4, the main, escape code and
// redefinition windows, the bottom line at row 24 and a full redraw.
void windows_build();

}  // namespace drivers_utility
