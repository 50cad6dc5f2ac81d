// The forms catalogue QUILLPAD.DAT of a forms directory: record-level reads and writes, the index
// of its first 100 names, and the rewrite without removed records.
//
// Every file call goes through the retrying wrappers of common/safe_file.h, so a drive that is not
// ready asks the user; a short or failed read ends a scan as the end of the file would. Nothing here
// shows a message: results say what happened (catalogue_add_message gives the text to show).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_stream.h"
#include "platform/file_lock.h"
#include "suite/catalogue/catalogue_record.h"

namespace catalogue {

constexpr const char* catalogue_file_name = "QUILLPAD.DAT";
constexpr int catalogue_index_size = 100;

using CategoryTexts = std::array<std::string, record_category_count>;

// The directory with a trailing backslash ensured, then QUILLPAD.DAT.
std::string catalogue_path(const std::string& directory);

// The first 89 bytes of record n of an open catalogue; false when they cannot be read whole.
bool catalogue_read_head(platform::Stream* catalogue, long n, CatalogueHead& head);

// The byte offset of the first record, read whole from the current position on, whose name equals
// name (both trimmed and upper-cased), or -1. When found and categories is given, it receives the
// record's ten categories.
long catalogue_find(platform::Stream* catalogue, const std::string& name, CategoryTexts* categories = nullptr);

// The result of a write to a catalogue.
enum class [[nodiscard]] CatalogueWrite : int { ok = 0, failed = 1 };

enum class [[nodiscard]] AddResult : int {
    added = 0,
    already_catalogued = 1,  // nothing written
    write_failed = 2,        // the catalogue is as it was
    given_up = 3,            // the wait for the lock was given up: nothing written
};

// Locks the directory's catalogue for a change (platform::lock_file): while another user holds it
// the lock wait hook runs (the screen says "QUILLPAD.DAT is in use by another user - waiting...
// (Esc stops)"), and Esc gives up (given_up(): nothing may be changed). Every change of a
// catalogue below runs under it and reads the file again under it; an operation that replaces a
// whole directory takes it for its whole run (the lock nests).
platform::FileLock catalogue_lock(const std::string& directory);

// Appends a record for the form file name.FRM of the directory (the record's layout is
// record_new's; the line count and width are measured from the form text, the date created is the
// file's date and the date changed today's, both "  /  /  " when the file is missing). A record is
// always written at a record boundary, over a partial record a damaged file may end with. A write
// that fails leaves the catalogue exactly as it was (an append is cut back to the old length; a
// catalogue made for the record is deleted again).
// The whole add runs under the catalogue's lock; the result's message is shown once it is released.
AddResult catalogue_add_form(const std::string& directory, const std::string& name);
// The message for a refused or failed add of name: "Form already exists in quillpad.dat. 'NAME    '
// ...Press any key to continue" or catalogue_write_message; empty for added and given_up.
std::string catalogue_add_message(AddResult result, const std::string& name);
// A catalogue that could not be written.
constexpr const char* catalogue_write_message = " Error writing to quillpad.dat file ... Press any key to continue";

// Replaces the ten categories of the first record of the name in the directory's catalogue (each
// text cut to 10 characters and ended by a NUL in its 11-byte slot); the record's other bytes are
// untouched. The record is looked for under the lock, wherever it stands by then. failed when
// there is no such record, the categories could not be read or written, or the wait for the lock
// was given up.
CatalogueWrite catalogue_set_categories(const std::string& directory, const std::string& name,
                                        const CategoryTexts& categories);
// The ten categories of the record at offset of an open catalogue; false when they cannot be read.
bool catalogue_read_categories(platform::Stream* catalogue, long offset, CategoryTexts& categories);

// One entry of the index: the record name laid over 8 blanks (a name of 9 bytes without its NUL is
// kept whole, so it never stands for the form of its first 8 characters), the record's offset
// (-1: unused) and whether a command has handled it.
struct CatalogueIndexEntry {
    char name[10];
    int32_t offset;
    uint8_t processed;
};

// The first 100 records of a catalogue, in file order; the first unused entry ends the table.
struct CatalogueIndex {
    CatalogueIndexEntry entries[catalogue_index_size];
};

// The index of the directory's catalogue, or null when it cannot be opened or memory is short.
// Released with catalogue_index_free.
CatalogueIndex* catalogue_index_load(const std::string& directory);
void catalogue_index_free(CatalogueIndex* index);
// Number of used entries.
int catalogue_index_count(const CatalogueIndex& index);
// The name of an entry, as held.
std::string catalogue_index_name(const CatalogueIndexEntry& entry);
// The first entry whose name equals name (both trimmed and upper-cased, never cut), or null.
CatalogueIndexEntry* catalogue_index_find(CatalogueIndex& index, const std::string& name);

// Copies the record of an index entry of directory's catalogue into the catalogue of destination:
// over the first record of the same name there, else appended (the catalogue is created when
// missing). Both catalogues are locked meanwhile; the record copied is the one the source holds
// for the entry's name then (none left: nothing is copied, ok). The entry is marked processed.
// failed when a file could not be opened, read or written, or the wait for a lock was given up:
// the destination catalogue is then as it was (a replaced record goes through a rewrite of the
// file, a failed append is cut back, a catalogue made for the copy is deleted again).
CatalogueWrite catalogue_copy_record(const std::string& directory, CatalogueIndexEntry& entry,
                                     const std::string& destination);

// Both catalogues' locks for copies from directory into destination, taken in the one order every
// program uses, so two users copying between the same two directories in opposite directions
// never wait for each other.
platform::FileLock catalogue_pair_lock(const std::string& directory, const std::string& destination);

// Record copies of catalogue_copy_record, many in a row under catalogue_pair_lock held across
// them (a copy or move of many forms): the source catalogue stays open, and the destination too
// with the names of its records, so each copy reads one record and writes one. What it keeps
// holds only while the locks stand: close it before they are let go. After a failed copy it
// starts afresh, and a catalogue made for the copies is deleted again when none reached it.
class RecordCopier {
public:
    RecordCopier(const std::string& directory, const std::string& destination);
    ~RecordCopier();
    RecordCopier(const RecordCopier&) = delete;
    RecordCopier& operator=(const RecordCopier&) = delete;
    [[nodiscard]] CatalogueWrite copy(CatalogueIndexEntry& entry);
    // Closes both catalogues; false when the destination's close failed.
    [[nodiscard]] bool close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

enum class RewriteDecision { keep, remove, stop };
// Asked for each processed entry, in file order.
using RewriteAsk = std::function<RewriteDecision(const CatalogueIndexEntry&)>;

enum class [[nodiscard]] RewriteResult : int {
    done = 0,
    failed = 1,    // QUILLPAD.DAT as it was
    stopped = 27,  // by the decision or the wait for the lock given up: QUILLPAD.DAT as it was
};

// Writes the directory's catalogue anew without the records the decision removes. The decision is
// asked first, for every processed entry; then, under the catalogue's lock, the catalogue is read
// again and written without the removed entries' records, each found as the same record of its
// name (first, second ... of that name) wherever it stands by then; every other record (beyond
// the index, or added meanwhile) is kept unchanged. The new catalogue is written whole to a
// scratch file and put in QUILLPAD.DAT's place; a catalogue left without records is deleted. then
// runs under the same lock once the new catalogue is in place (the removed forms' files go there,
// so no other user sees them without their records).
RewriteResult catalogue_rewrite(const std::string& directory, CatalogueIndex& index, const RewriteAsk& decide,
                                const std::function<void()>& then = {});

// Number of whole records of the directory's catalogue; 0 when it is missing or cannot be opened.
long catalogue_count(const std::string& directory);

}  // namespace catalogue
