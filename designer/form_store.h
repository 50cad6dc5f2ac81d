// A form on disk: NAME.FRM of a forms directory and its record in the directory's catalogue
// QUILLPAD.DAT. Opening reads both; saving replaces both together.
#pragma once

#include <string>

#include "designer/form_text.h"
#include "designer/page_settings.h"

namespace designer {

// A form's place: the forms directory (ending in a backslash) and the form's plain name (upper
// case, at most 8 characters, no extension).
struct FormPlace {
    std::string directory;
    std::string name;
};

// The form file's DOS path: directory, name, ".FRM".
std::string form_path(const FormPlace& place);

struct OpenedForm {
    FormLines lines{std::string()};
    PageSettings page;        // the record's, or a new record's (5, 10, 6)
    bool on_disk = false;     // NAME.FRM was there
    bool catalogued = false;  // the catalogue holds a record of the name
    bool whole = true;        // false: the text did not fit the designer's lines and columns
};

enum class OpenResult {
    opened,
    form_unreadable,       // NAME.FRM is there but cannot be read
};

// Reads NAME.FRM as text (a missing one is a new form of one empty line) and the page settings of
// the first record of that name. A catalogue that cannot be read counts as none here; saving reads
// it again and refuses then.
OpenResult form_open(const FormPlace& place, OpenedForm& out);

enum class SaveResult {
    saved,
    catalogue_unreadable,  // QUILLPAD.DAT is there but cannot be read: nothing was written
    form_unreadable,       // NAME.FRM is there but cannot be read back: nothing was written
    form_not_written,      // NAME.FRM could not be written: both files as they were
    catalogue_not_written, // QUILLPAD.DAT could not be written: both files as they were
    in_use,                // the wait for another user's lock of QUILLPAD.DAT was given up: nothing written
};

// Saves the lines as NAME.FRM and the form's record in QUILLPAD.DAT (the first record of the name;
// made as catalogue_add_form makes one when there is none, its date created the date of the
// NAME.FRM already there, else today's). The record gets the page settings, the line count and
// width measured by the catalogue's rule, and today's date changed; every other byte of it, and
// every other record, stays as it was. A new record goes at the end of the last whole record.
// The catalogue is read and both files are replaced under the catalogue's lock (catalogue_lock), so
// another user's change of the catalogue meanwhile is neither lost nor lost to this save.
// Both files are written to scratch files and then replaced, NAME.FRM first; a replace that fails
// puts back what was replaced, so either both files are saved or both are as they were (a program
// stopped between the two replaces leaves the new form with its old record).
SaveResult form_save(const FormPlace& place, const FormLines& lines, const PageSettings& page);

}  // namespace designer
