// The program-wide state of drvdesk.
#pragma once

#include <cstdint>
#include <string>

#include "printer_files/controls_format.h"
#include "printer_files/table_backup.h"

namespace platform {
struct Stream;
}

namespace drivers_utility {

struct UtilityState {
    bool show_raw_features = false;       // the command line held at least one argument
    platform::Stream* debug_file = nullptr;  // errfil.dat (option D); nothing is written to it
    int video_mode = 3;                   // chosen at start, set again at the end
    int current_printer = 0;              // 0-based record number of the printer worked on
    std::string listed_printer;           // name of the printer whose section is loaded (listing titles)
    uint16_t kept_value = 0;              // bytes 7-8 of quillpad.sys, written back unchanged
    printer_files::EscapeCodeTable escape_codes{};
    printer_files::FirstSaveBackup backup{};
    // Slots of the windows made at start (-1 when one could not be made).
    int main_window_slot = -1;
    int escape_window_slot = -1;
    int redefinition_window_slot = -1;
};

extern UtilityState utility;

// Kernel windows of the windows made at start (-1 when missing).
int main_window();
int escape_window();
int redefinition_window();

}  // namespace drivers_utility
