// QP3.SYS, the suite settings: four digits (monitor, port initialisation, sounds, preview), then the
// PostScript argument text and a zero byte, or two zero bytes when PostScript support is off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "suite/setup/postscript_text.h"

namespace setup {

constexpr const char* settings_file_name = "QP3.SYS";
// A longer file is not a settings file of this system.
constexpr long settings_file_max = 90;

struct Settings {
    int monitor = 1;     // 0 monochrome, 1 colour, 2 black and white
    int port_init = 0;   // 0 normal, 1 disabled
    int sounds = 1;      // 0 off, 1 on
    int preview = 1;     // 0 off, 1 on
    int postscript = 1;  // 0 off, 1 on
    std::string postscript_text;  // the argument text ("" while support is off)
    PostScriptOptions options;    // parsed from postscript_text

    bool operator==(const Settings&) const = default;
};

// The settings in force when QP3.SYS does not exist: colour, normal port initialisation, sounds on,
// preview on, PostScript on with every option at its default.
Settings settings_defaults();

// Results of settings_read.
enum SettingsStatus : int {
    settings_ok = 0,        // read as written
    settings_missing = 1,   // no file: the defaults
    settings_repaired = 2,  // read, but values outside their lists were replaced by defaults
    settings_invalid = -1,  // not a settings file (unreadable, too short, over 90 bytes): defaults
};

// The settings of a file image: each value outside its list, or missing from a file cut short,
// replaced by its default, the valid ones kept. settings_ok, settings_repaired, or settings_invalid
// for an image shorter than 5 or longer than 90 bytes (out then holds what could be kept).
int settings_parse(const uint8_t* bytes, std::size_t size, Settings& out);
// Reads QP3.SYS from the current directory into out (defaults first, so out is always usable).
int settings_read(Settings& out);

// Puts the monitor setting in force: a monochrome monitor (0) shows every screen in bold,
// underline and reverse video only; colour and black and white show colours.
void settings_apply_monitor(const Settings& settings);

// The file image of the settings.
std::vector<uint8_t> settings_bytes(const Settings& settings);

// Writes QP3.SYS in the current directory through a scratch file renamed over the old one. 0, or -1
// with the old file untouched.
int settings_write(const Settings& settings);

}  // namespace setup
