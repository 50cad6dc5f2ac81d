/*
 * Reconciles the catalogue's records with the .FRM files of one directory into a linked list of
 * entries. A load reads the directory once into memory, walks the catalogue record by record
 * looking names up there, then appends the files that no listed record names. A catalogue with
 * content stays open in the list afterwards, and its entries keep the record number needed to read
 * more from it. Loading first releases what the list held, so entry and row pointers taken earlier
 * are invalid after it. The small helpers judge names, filters, directories and companion files.
 */
#include "suite/catalogue/form_list.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/dates.h"
#include "common/disk.h"
#include "common/safe_file.h"
#include "common/text.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/memory.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/list_rows.h"

using namespace common;

namespace catalogue {

namespace {

// Appends at the tail, so the chain keeps catalogue order followed by directory order. A failed
// allocation returns null and leaves the list as it was.
FormEntry* entry_add(FormList& list) {
    void* block = platform::memory_allocate(sizeof(FormEntry));
    if (block == nullptr) return nullptr;
    auto* e = new (block) FormEntry;
    e->previous = list.last;
    if (list.last != nullptr) list.last->next = e;
    else list.first = e;
    list.last = e;
    return e;
}

// As much of a text as the field holds, and a NUL.
template <std::size_t size>
void copy_name(char (&to)[size], const std::string& from) {
    // One place is kept for the NUL: the 10-byte name takes up to 9 characters, the 9-byte
    // category up to 8 of a field 11 wide.
    const std::size_t n = from.size() < size - 1 ? from.size() : size - 1;
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

// The .FRM files of a directory, read with one search.
struct DiskForm {
    std::string base;  // upper case, without extension
    uint32_t size;
    uint16_t date;
};

std::vector<DiskForm> disk_forms(const std::string& directory) {
    std::vector<DiskForm> found;
    platform::FindData data;
    // Directory and mask are simply joined, so the directory must already end in a backslash. Any
    // non-zero result ends the search, and a failed first search gives an empty vector.
    for (int r = safe_find_first(directory + "*.FRM", 0, data); r == 0; r = platform::find_next(data))
        found.push_back({data.name.substr(0, data.name.find('.')), data.size, data.date});
    return found;
}

}  // namespace

bool form_catalogued(const FormEntry& entry) {
    return entry.status == status_both || entry.status == status_catalogue_only;
}

bool filter_matches(const ListSettings& settings, const std::string& name) {
    // A copy, because trim changes the string it is given; the wildcard match below then sees the
    // trimmed filter.
    std::string filter = settings.filter;
    if (trim(filter, 3) == "ANY") return true;
    return wildcard_match(name, filter);
}

std::string filter_pattern(const std::string& filter) {
    std::string f = filter;
    return trim(f, 3) == "ANY" ? "*.FRM" : filter + ".FRM";
}

void refresh_disk_figures(ListSettings& settings) {
    settings.start_directory = current_dir();
    if (settings.directory.empty()) settings.directory = settings.start_directory;
    // The forms directory need not be its drive's current directory, nor on the same file system.
    settings.disk_size = static_cast<unsigned long>(disk_size_at(settings.directory));
    settings.free = static_cast<unsigned long>(disk_free_retry_at(settings.directory));
}

bool form_name_is_plain(const std::string& name) {
    std::string trimmed = name;
    trim(trimmed, 3);
    // A dot is refused because the extension is appended here: A.B would become A.B.FRM.
    return name_is_valid(trimmed) && trimmed.find('.') == std::string::npos &&
           platform::is_valid_83_name(trimmed + ".FRM");
}

int forms_load(ListSettings& settings, FormList& list) {
    forms_release(list);
    // forms_release leaves these flags alone, so a reload has to clear them, or a group that is
    // now empty would keep its heading.
    list.group_both = list.group_disk_only = list.group_catalogue_only = false;
    settings.pattern = filter_pattern(settings.filter);
    settings.form_count = 0;
    std::string directory = settings.directory;
    dir_slash(directory, true);

    const std::vector<DiskForm> on_disk = disk_forms(directory);
    std::unordered_map<std::string, const DiskForm*> by_name;
    by_name.reserve(on_disk.size());
    // The map points into on_disk, which must stay unchanged while the map is in use. emplace
    // keeps the first of two equal base names.
    for (const DiskForm& f : on_disk) by_name.emplace(f.base, &f);

    int count = 0;
    std::unordered_set<std::string> catalogued;
    const std::string path = catalogue_path(directory);
    list.settings = &settings;
    // Taken before the catalogue is read: a change made meanwhile shows at the next look.
    list.stamp = platform::file_stamp(path);
    list.catalogue = safe_fopen(path, "r+b");
    // A catalogue that may not be written (a read-only file, a protected diskette) still lists.
    if (list.catalogue == nullptr && safe_access(path) == 0) list.catalogue = safe_fopen(path, "rb");
    if (list.catalogue != nullptr) {
        if (platform::stream_length(list.catalogue) == 0) {
            static_cast<void>(platform::stream_close(list.catalogue));  // only read
            list.catalogue = nullptr;
            // Deleted only while it is still empty under the lock: another user may be adding.
            // One that cannot be deleted is empty still, and lists nothing.
            const platform::FileLock lock = catalogue_lock(directory);
            const platform::FileStamp now = platform::file_stamp(path);
            if (!lock.given_up() && now.exists && now.size == 0) static_cast<void>(safe_unlink(path));
            // Stamped again because the delete may just have changed the file; with the earlier
            // stamp forms_changed would report that as a change.
            list.stamp = platform::file_stamp(path);
        } else {
            CatalogueRecord record;
            // n counts the filtered-out records too, since it is the position in the file: when
            // record 0 fails the filter and record 1 passes, the first entry gets record 1. A
            // short read, such as an incomplete last record, ends the pass.
            for (long n = 0; safe_fread(record.bytes, 1, record_size, list.catalogue) == record_size; ++n) {
                const std::string name = record_name(record.bytes);
                if (!filter_matches(settings, name)) continue;
                FormEntry* e = entry_add(list);
                if (e == nullptr) break;
                ++count;
                copy_name(e->name, name);
                e->status = status_both;
                e->record = n;
                e->date = record_date_number(record.bytes, record_created_at);
                e->custom_tabs = record_custom_tabs(record) ? 1 : 0;
                e->fields = record_has_fields(record) ? 1 : 0;
                e->page_size = static_cast<int16_t>(record_int16(record.bytes, record_page_at));
                copy_name(e->category, record_category(record, 0));
                const std::string plain = copy_upper_trim(name);
                // Recorded even when no file matches, in the trimmed upper-case form that disk
                // names have, so that the second pass skips files already listed.
                catalogued.insert(plain);
                // A stored name that cannot be a form's file name is not looked up and counts as
                // catalogue only.
                const auto hit = form_name_is_plain(plain) ? by_name.find(plain) : by_name.end();
                if (hit == by_name.end()) {
                    e->status = status_catalogue_only;
                    list.group_catalogue_only = true;
                } else {
                    // A file of 70,000 bytes gives 4,464, the remainder after 65,536.
                    e->size = static_cast<uint16_t>(hit->second->size & 0xFFFF);
                    list.group_both = true;
                }
            }
        }
    }

    // The pattern's search, as one pass over what the directory read found.
    for (const DiskForm& f : on_disk) {
        if (!platform::dos_name_matches(f.base + ".FRM", settings.pattern)) continue;
        if (catalogued.count(f.base) != 0) continue;
        FormEntry* e = entry_add(list);
        if (e == nullptr) break;
        ++count;
        std::string padded = f.base;
        padded.resize(8, ' ');
        copy_name(e->name, padded);
        e->status = status_disk_only;
        e->size = static_cast<uint16_t>(f.size & 0xFFFF);
        // Goes through the date text to reach the same YYMMDD number that catalogued entries
        // carry, so row_sort_key can treat both kinds alike.
        e->date = date_to_number(file_date_text(f.date));
        std::memset(e->category, ' ', 8);
        list.group_disk_only = true;
    }
    settings.form_count = count;
    return 0;
}

void forms_release(FormList& list) {
    // Entries were built in platform memory, so each is destroyed and released by hand, and next
    // is read before its entry goes.
    for (FormEntry* e = list.first; e != nullptr;) {
        FormEntry* next = e->next;
        e->~FormEntry();
        platform::memory_release(e);
        e = next;
    }
    list.first = list.last = nullptr;
    list_free_rows(list);
    if (list.catalogue != nullptr) static_cast<void>(platform::stream_close(list.catalogue));  // only read
    list.catalogue = nullptr;
}

bool forms_changed(const FormList& list) {
    // A list that was never loaded has no settings and counts as unchanged.
    if (list.settings == nullptr) return false;
    return platform::file_stamp(catalogue_path(list.settings->directory)) != list.stamp;
}

int directory_exists(const std::string& path) {
    const int there = safe_access(path);
    if (there != 0) return there;
    if (platform::is_device_name(path)) return -1;
    const int attributes = platform::file_attributes(path);
    // A negative result is ruled out first, since its high bits could pass the mask test.
    return attributes >= 0 && (attributes & platform::attr_directory) != 0 ? 0 : -1;
}

int form_companions(const std::string& form_path) {
    const std::size_t dot = form_path.find_last_of('.');
    const std::size_t slash = form_path.find_last_of("\\:");
    // A dot starts the extension only behind the last backslash or colon: in C:\A.B\FORM it
    // belongs to the directory and the whole path is the stem, while C:\F\INV.FRM gives C:\F\INV.
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? form_path.substr(0, dot) : form_path;
    // Without NAME.TAB the answer is 0 even when NAME.LST exists.
    if (safe_access(stem + ".TAB") != 0) return 0;
    return safe_access(stem + ".LST") == 0 ? 2 : 1;
}

}  // namespace catalogue
