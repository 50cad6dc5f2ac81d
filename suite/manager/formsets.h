// FormSets: the forms of a directory packed into one file NAME.set (formset_codec.h) and unpacked
// again. The directory is "open" while it holds QUILLPAD.DAT; OPENSET.DAT names the FormSet it
// came from. The operations ask and tell through Prompts (prompts.h): ask_text, ask_answer,
// message and the progress line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "suite/manager/prompts.h"

namespace manager {

constexpr const char* openset_file_name = "OPENSET.DAT";
// Asked before a FormSet is opened, or a backup restored, into a directory that is open.
constexpr const char* close_open_formset_question = "An open FormSet already exist, do you want to close now (Y/N) ?";

enum class [[nodiscard]] CloseResult : int {
    done = 0,               // also when nothing was open
    cancelled = 1,          // Esc at the name, or the wait for the lock given up
    not_packed = 3,         // a form could not be read or packed: nothing changed
    refused = 5,            // N at the overwrite question, or the file could not be written (or the
                            // directory not taken out of the open state)
    last_file_missing = -1, // done, and the last file was missing
};

// Packs every catalogued form of the directory (.LST, .TAB, .FRM from the highest companion down)
// and the catalogue into NAME.set, asking for the name (and before overwriting). A catalogued form
// whose .FRM is not in the directory is carried, byte for byte, from the NAME.set being overwritten
// (a close or open that was stopped left it there), and a message says how many were. The files
// are removed only once the whole FormSet file has been written, read back and put in place:
// OPENSET.DAT and QUILLPAD.DAT first, so that a close stopped from then on leaves a closed
// directory with spare files the set holds, then the loose files. Until then every file is where
// it was, an older NAME.set included. SIGTERM and SIGHUP after the questions wait until the close
// is through.
CloseResult formset_close(const std::string& directory, const Prompts& prompts);

enum class [[nodiscard]] OpenResult : int {
    done = 0,           // also for no name
    not_opened = 1,     // the open FormSet not closed (or opened by another user meanwhile, or the
                        // wait for the lock given up), or stopped by a damaged member or a file it
                        // could not write (the directory is as it was)
    not_a_formset = 4,  // not a readable FormSet file, or the catalogue could not be written
};

// Unpacks NAME.set into the directory (asking first to close an open FormSet, and closing it with
// the same prompts): the forms' files, each written whole under a new name, then QUILLPAD.DAT,
// then OPENSET.DAT. A file already there that the set holds byte for byte is taken as it is; one
// that differs is never written over. A member whose name is not one of a form's files (NAME.FRM,
// .TAB, .LST) is skipped with a message. An open that fails says which file, and removes again
// what it wrote: the directory is left as it was found. SIGTERM and SIGHUP wait until the open is
// through or undone.
OpenResult formset_open(const std::string& directory, const std::string& name, const Prompts& prompts);

// The name in OPENSET.DAT (first 8 characters) when it can name a FormSet file, else empty.
std::string openset_name(const std::string& directory);

// An entry of the listing.
struct FormSetEntry {
    std::string name;  // without extension
    uint16_t forms = 0;
    long date = 0;     // YYMMDD
    long size = 0;
};

// The FormSet files of the directory (those whose first 6 bytes hold the marker, at most 199),
// sorted by name.
std::vector<FormSetEntry> formset_entries(const std::string& directory);

}  // namespace manager
