// Checks of the suite's smaller files and archives: QP3.SYS, quillpad.sys, OPENSET.DAT, FormSet
// files and the control files of a forms backup. Pure functions over the files' bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/findings.h"

namespace checker {

struct SettingsCheck {
    Findings findings;
    std::vector<uint8_t> repaired;  // the settings rewritten, the valid values kept
    bool changed = false;
};

// QP3.SYS: digits outside their lists, a PostScript text that does not parse or is too long, a file
// shorter than 5 or longer than 90 bytes (repair: the file written anew with every valid value kept
// and defaults for the rest).
SettingsCheck check_settings(const std::string& label, const uint8_t* data, std::size_t size);

// quillpad.sys: shorter than its 13 bytes (drvdesk then asks the colour question and deletes it), a
// video mode other than 2, 3 or 7; a current printer past the table of printers printers is a notice.
Findings check_utility_file(const std::string& label, const uint8_t* data, std::size_t size, int printers);

// OPENSET.DAT: the name of the open FormSet; set_exists says whether NAME.set is in the directory,
// catalogue_exists whether QUILLPAD.DAT is.
Findings check_open_set(const std::string& label, const uint8_t* data, std::size_t size, bool set_exists,
                        bool catalogue_exists);

// The name OPENSET.DAT holds (its first 8 characters, blanks removed at both ends).
std::string open_set_name(const uint8_t* data, std::size_t size);

// A FormSet file decoded whole: the head, the catalogue copy (checked as a catalogue), every member
// read and unpacked, names a FormSet can hold, the form count against the .FRM members.
Findings check_formset(const std::string& label, const uint8_t* data, std::size_t size);

// The control files of one backup, in diskette order (qpcntrl1.qpb, qpcntrl2.qpb ...): the stream
// read as a restore reads it, QUILLPAD.DAT first, names a restore writes, the end entry.
struct ControlFile {
    std::string label;
    std::vector<uint8_t> bytes;
};
Findings check_backup(const std::vector<ControlFile>& diskettes);

}  // namespace checker
