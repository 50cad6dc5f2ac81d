// Checks the bytes of a forms catalogue (QUILLPAD.DAT, or the copy a FormSet holds) and builds the
// repaired bytes for the faults that need no guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/findings.h"

namespace checker {

struct CatalogueCheck {
    Findings findings;
    std::vector<std::string> names;  // each whole record's name as the forms list compares it
    std::vector<uint8_t> repaired;   // the file with every repairable fault mended
    bool changed = false;            // repaired differs from the file
};

// label names the file in the findings. Faults: a piece shorter than a record at the end (repair:
// cut off); a name without its terminating zero, or holding control bytes (repair: the name made
// plain, unless that name is empty, not a plain file name or taken by another record); a name
// that is not a plain 8-character file name; two records of one name; a date that is neither
// YY/MM/DD nor blank.
CatalogueCheck check_catalogue(const std::string& label, const uint8_t* data, std::size_t size);

// True when a name (already trimmed and upper-cased) can name a form's files: 1 to 8 characters a
// DOS file name may hold, no device name.
bool plain_form_name(const std::string& name);

}  // namespace checker
