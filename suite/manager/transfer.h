// Copying, moving and deleting the forms named in the tag list qptrn.$$$: their file sets and
// their catalogue records, in the current forms directory and a destination directory.
#pragma once

#include <string>

#include "suite/manager/prompts.h"

namespace manager {

enum class TransferKind { copy, move, erase };

enum class [[nodiscard]] TransferResult : int { done = 0, failed = 1 };

// Runs one operation on the tagged forms of the forms directory.
//
// Copy and move ask for the destination (created when missing, one level); a destination that is
// the forms directory itself, however it is written, is refused. Each tagged form's files are
// copied .LST, .TAB, .FRM with its record; the destination catalogue stops at 100 records.
// Delete asks for confirming each form or deleting all. Move and delete then write the catalogue
// anew without the forms they remove and only after that delete those forms' files, so records
// and files change together: a move removes only forms whose whole file set and record reached the
// destination, and Esc at a delete question deletes nothing at all.
//
// Tag-list lines that are not a plain form name are skipped. done also when cancelled; failed for
// an error or a refusal (each said in a message, except a directory without catalogue, which does
// nothing). Asks and tells through the prompts' ask_text, ask_answer, message, working_on and
// stop_requested.
TransferResult forms_transfer(TransferKind kind, const std::string& forms_directory, const Prompts& prompts);

}  // namespace manager
