// qpstart: runs qpmain again and again and, by its exit code, the forms designer (with the settings,
// the add-ons and the transfer text) or the print driver utility, until qpmain ends with 27.
//
// Screen positions in the messages count from 1 (row 1 is the top line), as the messages are
// placed; the video calls count from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/outside_programs.h"
#include "platform/dos_process.h"

namespace launcher {

// The settings buffer: qp3.sys is read at most this far.
constexpr int settings_buffer_size = 120;

struct LaunchState {
    std::string start_directory;  // "C:\SUITE"
    bool running = true;
    int16_t postscript_state = -1;  // -1 while the PostScript add-on is not loaded
    int16_t preview_state = -1;     // -1 while the preview add-on is not loaded
    uint8_t settings[settings_buffer_size + 1] = {};  // qp3.sys, zero-terminated for the text at 4
    bool settings_present = false;
    std::string transfer_text;
    // Why the loop ended before qpmain ended with 27 ("" otherwise): the program it could not run
    // and the directory it looked in, for the shell once the screen is given back.
    std::string end_reason;
};

// The start directory: the current drive, ":\" and its current directory.
std::string record_start_directory();
// Makes the recorded directory current again (drive first when the text names one).
void return_to_start(const std::string& start_directory);

// The whole launcher: the loop until qpmain ends with 27. Returns the exit code, 27.
int launch_loop(LaunchState& state, const ProgramRunner& runner);

// One designer run: settings, add-ons, the designer, and the add-ons unloaded again.
void designer_run(LaunchState& state, const ProgramRunner& runner);
// The print driver utility, after its presence test.
void driver_utility_run(const ProgramRunner& runner);

// Reads qp3.sys into the settings buffer; true when the file opened for reading and writing and
// every byte of it (up to the buffer's size) was read.
bool settings_load(LaunchState& state);
// The designer's option text from settings bytes 0 to 2, each option ending with its blank.
std::string designer_options(const uint8_t* settings);
// The designer's arguments: the option text (none when empty) and the transfer text (none when
// empty or when it does not fit the command tail; never cut, which would name another form).
std::vector<std::string> designer_arguments(const std::string& options, const std::string& transfer_text);
// The most characters of a transfer text that fit the designer's 126-character command tail after
// the option text.
std::size_t transfer_room(const std::string& options);

// The add-ons. Loading returns the start's result or -1 (not loaded). Unloading starts the add-on
// with "-u" after its presence test: true when it got that far.
int postscript_load(const uint8_t* settings, const ProgramRunner& runner);
bool postscript_unload(const ProgramRunner& runner);
int preview_load(const uint8_t* settings, const ProgramRunner& runner);
bool preview_unload(const ProgramRunner& runner);
// Unloads the loaded add-ons, the preview add-on first, and then waits for one key: "Press any key
// to continue" stands once, the PostScript add-on's at the cursor when it was unloaded, else the
// preview add-on's below its message.
void addons_unload(LaunchState& state, const ProgramRunner& runner);

// The fonts question at row 24: true for "Y" or "y".
bool fonts_question();
// The font download after a yes.
void fonts_download(const ProgramRunner& runner);

// Writes a text at a 1-based row and column through the teletype output, leaving the cursor after it.
void write_at(int row, int column, const std::string& text);

}  // namespace launcher
