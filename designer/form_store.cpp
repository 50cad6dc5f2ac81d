/*
 * Loads a form with its page settings, and saves the two as a pair. Opening turns the text into
 * lines and then looks up the form's record, whose absence leaves the default settings standing.
 * Saving gathers everything that could stop it first: the lock, the catalogue's bytes and the old
 * form's bytes. It then patches one record in memory and hands both new contents, with the old
 * ones for restoring, to a single rewrite call. Records are found by plain name at fixed steps
 * through the catalogue, both when opening and when saving.
 */
#include "designer/form_store.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "common/dates.h"
#include "common/safe_file.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/catalogue_record.h"

using namespace common;
using namespace catalogue;

namespace designer {

namespace {

// Where the first record of the name starts in the catalogue's bytes, or -1.
long record_at(const std::vector<uint8_t>& catalogue, const std::string& name) {
    // The bound admits whole records only, so a cut-off record at the end is never compared or
    // read past.
    for (std::size_t at = 0; at + record_size <= catalogue.size(); at += record_size)
        if (record_plain_name(catalogue.data() + at) == name) return static_cast<long>(at);
    return -1;
}

// The catalogue's bytes: 0, or -1 when it is missing, 1 when it is there but cannot be read.
int read_catalogue(const std::string& path, std::vector<uint8_t>& bytes) {
    const int read = safe_read_file(path, bytes);
    // A failed read counts as a missing catalogue only if the access check fails too. The
    // distinction matters to form_save, which builds a new catalogue for -1 but refuses to write
    // for 1.
    if (read == -1 && safe_access(path) == -1) return -1;
    return read == 0 ? 0 : 1;
}

}  // namespace

std::string form_path(const FormPlace& place) { return place.directory + place.name + ".FRM"; }

OpenResult form_open(const FormPlace& place, OpenedForm& out) {
    // Clears what an earlier open left in out, so a missing form or record shows as the defaults.
    out = OpenedForm{};
    std::string text;
    const int read = safe_read_text(form_path(place), text);
    if (read == 0) {
        out.on_disk = true;
        out.whole = form_lines_from_text(text, out.lines);
    } else if (read == 1 || safe_access(form_path(place)) != -1) {
        return OpenResult::form_unreadable;
    }
    std::vector<uint8_t> catalogue;
    if (read_catalogue(catalogue_path(place.directory), catalogue) == 0) {
        const long at = record_at(catalogue, place.name);
        if (at >= 0) {
            CatalogueRecord record;
            std::memcpy(record.bytes, catalogue.data() + at, record_size);
            out.page = page_settings_of(record);
            out.catalogued = true;
        }
    }
    return OpenResult::opened;
}

SaveResult form_save(const FormPlace& place, const FormLines& lines, const PageSettings& page) {
    const std::string path = catalogue_path(place.directory), form = form_path(place);
    // Taken before the catalogue is read and kept in scope until the function returns, so the
    // record is patched into bytes that are still current when they are written.
    const platform::FileLock lock = catalogue_lock(place.directory);
    if (lock.given_up()) return SaveResult::in_use;
    std::vector<uint8_t> catalogue;
    const int catalogue_read = read_catalogue(path, catalogue);
    if (catalogue_read == 1) return SaveResult::catalogue_unreadable;

    // The form as it is, for putting back should the catalogue not be replaced.
    std::vector<uint8_t> old_form;
    platform::FindData found;
    const bool on_disk = safe_find_first(form, 0, found) == 0;
    if (on_disk && safe_read_file(form, old_form) != 0) return SaveResult::form_unreadable;

    int count;
    unsigned width;
    measure_form_text(form_measured_text(lines), count, width);
    const std::string today = record_date_of(date_today());

    // Copied before the patching below, which changes catalogue in place; the rewrite needs the
    // untouched bytes to restore.
    const std::vector<uint8_t> old_catalogue = catalogue;
    CatalogueRecord record;
    long at = record_at(catalogue, place.name);
    if (at >= 0) {
        std::memcpy(record.bytes, catalogue.data() + at, record_size);
        record_put_int16(record.bytes, record_lines_at, count);
        record_put_int16(record.bytes, record_width_at, static_cast<int>(width));
        record_put_text(record.bytes, record_changed_at, record_date_width, today);
    } else {
        const std::string created = on_disk ? record_date_of(file_date_text(found.date)) : today;
        record = record_new(place.name, count, width, created, today);
        // Rounds down to a whole number of records. With two and a half records in the file the
        // new one starts at record 2, and the resize then makes the size exactly three,
        // overwriting the broken half.
        at = static_cast<long>(catalogue.size() / record_size * record_size);
        catalogue.resize(static_cast<std::size_t>(at) + record_size);
    }
    page_settings_put(record, page);
    std::memcpy(catalogue.data() + at, record.bytes, record_size);

    const std::string text = form_file_bytes(lines);
    std::vector<platform::FileRewrite> files(2);
    // The order is tied to the switch below: the form is entry 0, reported as 1 when it fails, and
    // the catalogue is entry 1.
    files[0].target = form;
    files[0].bytes = {text.data(), text.size()};
    // Old bytes are given only for a file that existed; otherwise old stays unset.
    if (on_disk) files[0].old = platform::FileBytes{old_form.data(), old_form.size()};
    files[1].target = path;
    files[1].bytes = {catalogue.data(), catalogue.size()};
    if (catalogue_read == 0) files[1].old = platform::FileBytes{old_catalogue.data(), old_catalogue.size()};
    switch (safe_rewrite_files(files)) {
        case 0: return SaveResult::saved;
        case 1: return SaveResult::form_not_written;
        default: return SaveResult::catalogue_not_written;
    }
}

}  // namespace designer
