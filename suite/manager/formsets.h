// FormSets: the forms of a directory packed into one file NAME.set (formset_codec.h) and unpacked
// again. The directory is "open" while it holds QUILLPAD.DAT; OPENSET.DAT names the FormSet it
// came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr const char* openset_file_name = "OPENSET.DAT";

// Packs every catalogued form of the directory (.LST, .TAB, .FRM from the highest companion down)
// and the catalogue into NAME.set, asking for the name (and before overwriting). A catalogued form
// whose .FRM is not in the directory is carried, byte for byte, from the NAME.set being overwritten
// (a close or open that was stopped left it there), and the message line says how many were. The
// files are removed only once the whole FormSet file has been written, read back and put in place:
// OPENSET.DAT and QUILLPAD.DAT first, so that a close stopped from then on leaves a closed
// directory with spare files the set holds, then the loose files. Until then every file is where
// it was, an older NAME.set included. SIGTERM and SIGHUP after the questions wait until the close
// is through. 0 done (also when nothing is open), 1 Esc, 5 refused or the file could not be
// written (or the directory not taken out of the open state), 3 a form could not be read or packed
// (nothing changed), -1 done and the last file was missing.
int formset_close(const std::string& directory);

// The FormSet files of the directory (at most 199) in the listing windows; the chosen name, or
// none for Esc or when there is none.
std::optional<std::string> formset_listing(const std::string& directory);

// Unpacks NAME.set into the directory (asking first to close an open FormSet): the forms' files,
// each written whole under a new name, then QUILLPAD.DAT, then OPENSET.DAT. A file already there
// that the set holds byte for byte is taken as it is; one that differs is never written over. A
// member whose name is not one of a form's files (NAME.FRM, .TAB, .LST) is skipped with a message.
// An open that fails says which file, and removes again what it wrote: the directory is left as
// it was found. SIGTERM and SIGHUP wait until the open is through or undone. 0 done or no name,
// 1 refused, or stopped by a damaged member or a file it could not write, 4 not a readable
// FormSet file (or the catalogue could not be written).
int formset_open(const std::string& directory, const std::string& name);

// The name in OPENSET.DAT (first 8 characters) when it can name a FormSet file, else empty.
std::string openset_name(const std::string& directory);

// An entry of the listing.
struct FormSetEntry {
    std::string name;  // without extension
    uint16_t forms = 0;
    long date = 0;     // YYMMDD
    long size = 0;
};
