// The forms of one directory: the catalogue reconciled with the .FRM files on disk, the forms
// manager's settings, and the rules for a form's file set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_stream.h"
#include "platform/file_lock.h"

namespace screen {
struct Window;
}

namespace catalogue {

struct ListRow;

// Status of a form.
constexpr uint8_t status_both = 15;             // in the catalogue and on disk
constexpr uint8_t status_disk_only = 45;
constexpr uint8_t status_catalogue_only = 75;

struct ListSettings {
    std::string filter = "ANY";      // up to 8 characters; "ANY" shows every form
    std::string pattern = "*.FRM";   // directory search pattern of the filter
    std::string sort_key = "NAME";   // NAME, PAGE, DATE, CATEGORY or UNSORTED
    std::string directory;           // current forms directory, ending in a backslash
    std::string start_directory;     // current directory when the forms manager started
    int form_count = 0;
    unsigned long disk_size = 0;
    unsigned long free = 0;
};

struct FormEntry {
    uint8_t status = 0;
    char name[10] = {};        // catalogued: as stored, all 9 bytes of a name without its NUL;
                               // on disk only: upper case, padded to 8
    uint16_t size = 0;         // of the .FRM file, low 16 bits; 0 when missing
    long date = 0;             // YYMMDD: date created (catalogued) or the file's date
    long record = 0;           // record number in the catalogue (past 65,535 too)
    uint8_t custom_tabs = 0;   // marker T
    uint8_t fields = 0;        // marker A
    int16_t page_size = 0;
    char category[9] = {};     // first 8 characters of category 1
    FormEntry* previous = nullptr;
    FormEntry* next = nullptr;
};

// The list of forms and the rows built from it, alive from forms_load to forms_release. The
// catalogue stays open for update meanwhile (rows read their details from it).
struct FormList {
    FormEntry* first = nullptr;
    FormEntry* last = nullptr;
    bool group_both = false;
    bool group_disk_only = false;
    bool group_catalogue_only = false;
    platform::Stream* catalogue = nullptr;
    ListRow* rows = nullptr;   // the row table (forms list), ended by a row of status 255
    int row_count = 0;
    int top = 0;               // first visible row
    int current = -1;          // selected form row, -1 for none
    screen::Window* window = nullptr;  // the Form Listing window, owned by the forms manager
    ListSettings* settings = nullptr;  // what the list was loaded with (for loading it again)
    platform::FileStamp stamp;         // of the catalogue, taken before it was read
};

// True for a form in the catalogue (status 15 or 75).
bool form_catalogued(const FormEntry& entry);

// True when the filter (trimmed) is "ANY", else wildcard_match of the name against the filter.
bool filter_matches(const ListSettings& settings, const std::string& name);
// The directory search pattern of a filter: filter + ".FRM", or "*.FRM" for "ANY".
std::string filter_pattern(const std::string& filter);

// Start directory from current_dir (it also becomes the forms directory when that is empty), then
// the size and free bytes of the forms directory's drive.
void refresh_disk_figures(ListSettings& settings);

// A catalogued name that can name a file of the forms directory: trimmed, a valid 8.3 base name and
// no device. Other names (a path, a device, a control byte, a blank inside) never reach a file call
// or the designer.
bool form_name_is_plain(const std::string& name);

// Loads the list: the catalogue's records that pass the filter (status 15 when name.FRM exists,
// else 75), then the .FRM files matching the pattern that no record names (status 45). An empty
// catalogue is deleted. The directory is read once, whatever the number of records. Sets the
// group flags and the form count. When memory runs out the pass in progress stops with the entries
// made so far. The list keeps the settings (for loading it again) and the catalogue's stamp. 0
// (nothing fails the load as a whole).
int forms_load(ListSettings& settings, FormList& list);
// Frees the entries and the row table and closes the catalogue; the window stays.
void forms_release(FormList& list);
// True when the catalogue is no longer the one the list was loaded from (another user changed,
// replaced or deleted it: its identity, size or change time differ).
bool forms_changed(const FormList& list);

// Whether a directory (not a file, not a device such as NUL or PRN) of that path exists: 0 yes,
// -1 no, 27 when the user gave up at the drive-error prompt.
int directory_exists(const std::string& path);

// Companions of a form file D\NAME.FRM: 0 no NAME.TAB, 1 NAME.TAB without NAME.LST, 2 both.
int form_companions(const std::string& form_path);

}  // namespace catalogue
