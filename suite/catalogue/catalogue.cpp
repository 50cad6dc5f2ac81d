#include "suite/catalogue/catalogue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/dates.h"
#include "common/safe_file.h"
#include "common/text.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/memory.h"

using namespace common;

namespace catalogue {

namespace {

using platform::Stream;

bool read_exact(void* buffer, std::size_t n, Stream* s) { return safe_fread(buffer, 1, n, s) == n; }

// Opens a catalogue for update; when it does not exist, creates it empty (created then tells so).
Stream* open_or_create(const std::string& path, bool& created) {
    Stream* s = safe_fopen(path, "r+b");
    created = false;
    if (s == nullptr && safe_access(path) == -1) {
        s = safe_fopen(path, "w+b");
        created = s != nullptr;
    }
    return s;
}

// A catalogue open on a handle for reading and writing, closed when the scope ends; made empty
// when missing and create is set (created then tells so).
struct CatalogueHandle {
    int handle = -1;
    bool created = false;
    CatalogueHandle(const std::string& path, bool create) {
        handle = safe_open(path, platform::open_read_write);
        if (handle < 0 && create && safe_access(path) == -1) {
            handle = safe_create(path);
            created = handle >= 0;
        }
    }
    // Closes the file; false when the close failed.
    [[nodiscard]] bool close() {
        const bool closed = handle < 0 || platform::file_close(handle) == 0;
        handle = -1;
        return closed;
    }
    // Still open only after a failure, which the result of this close does not change.
    ~CatalogueHandle() { static_cast<void>(close()); }
};

bool seek_to(int handle, long at) { return platform::file_seek(handle, at, platform::seek_set) == at; }

[[nodiscard]] bool write_at(int handle, long at, const uint8_t* bytes, std::size_t n) {
    return n == 0 || (seek_to(handle, at) && safe_write(handle, bytes, n) == static_cast<long>(n));
}

// Writes a record at byte at of the catalogue open as catalogue (at a record boundary at or before
// its end). A record that goes at the end is appended in place, and a failed append cuts the file
// back to its length before: the forms designer appends records at the end too, so a partial
// record left there would shift every record it adds. A record that replaces bytes the file has
// (a record of the same name, or part of a record a damaged file ends with) goes through a
// rewrite of the whole file, which leaves the old file whole until the new one is in its place.
// True when the record is written whole; the catalogue is closed after a rewrite.
[[nodiscard]] bool put_record(CatalogueHandle& catalogue, const std::string& path, long at,
                              const CatalogueRecord& record) {
    const int handle = catalogue.handle;
    const long length = platform::file_length(handle);
    if (length < 0 || at < 0 || at > length) return false;
    if (at == length) {
        if (write_at(handle, at, record.bytes, record_size)) return true;
        // A write of no bytes sets the file's length to the position. A cut that fails too leaves
        // the part of a record, which the next add writes over (it goes at a record boundary).
        if (seek_to(handle, length)) static_cast<void>(safe_write(handle, record.bytes, 0));
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    if (!seek_to(handle, 0) || safe_read(handle, bytes.data(), bytes.size()) != length) return false;
    bytes.resize(std::max(bytes.size(), static_cast<std::size_t>(at) + record_size));
    // The record there already (a form's record copied again with each of its files): nothing to
    // write, and nothing forced.
    if (std::equal(record.bytes, record.bytes + record_size, bytes.begin() + at)) return true;
    std::copy(record.bytes, record.bytes + record_size, bytes.begin() + at);
    if (!catalogue.close()) return false;
    return safe_rewrite(path, {bytes.data(), bytes.size()});
}

std::string directory_file(const std::string& directory, const std::string& name) {
    std::string dir = directory;
    dir_slash(dir, true);
    return dir + name;
}

// Line count and width of a form file read as text.
void measure_form(const std::string& path, int& lines, unsigned& width) {
    std::string text;
    safe_read_text(path, text);  // a form that cannot be read, or only in part, measures 0 by 0
    measure_form_text(text, lines, width);
}

}  // namespace

std::string catalogue_path(const std::string& directory) {
    std::string path = directory_file(directory, catalogue_file_name);
    return trim(path, 3);
}

bool catalogue_read_head(Stream* catalogue, long n, CatalogueHead& head) {
    if (catalogue == nullptr || n < 0) return false;
    if (platform::stream_seek(catalogue, n * static_cast<long>(record_size), platform::seek_set) != 0) return false;
    return read_exact(head.bytes, record_head_size, catalogue);
}

long catalogue_find(Stream* catalogue, const std::string& name, CategoryTexts* categories) {
    if (catalogue == nullptr) return -1;
    const std::string wanted = copy_upper_trim(name);
    CatalogueRecord record;
    for (long at = platform::stream_tell(catalogue); at >= 0 && read_exact(record.bytes, record_size, catalogue);
         at += static_cast<long>(record_size)) {
        if (record_plain_name(record.bytes) != wanted) continue;
        if (categories != nullptr)
            for (std::size_t i = 0; i < record_category_count; ++i) (*categories)[i] = record_category(record, i);
        return at;
    }
    return -1;
}

AddResult catalogue_add_form(const std::string& directory, const std::string& name) {
    const std::string plain = copy_upper_trim(name);
    const std::string path = catalogue_path(directory);
    bool made;
    {
        const platform::OpenStream s(open_or_create(path, made));
        if (!s) return AddResult::write_failed;
        if (catalogue_find(s.get(), plain) >= 0) return AddResult::already_catalogued;
    }

    const std::string form = directory_file(directory, plain + ".FRM");
    int lines;
    unsigned width;
    measure_form(form, lines, width);
    std::string created = "  /  /  ", changed = "  /  /  ";
    platform::FindData found;
    if (platform::find_first(form, 0, found) == 0) {
        created = record_date_of(file_date_text(found.date));
        changed = record_date_of(date_today());
    }
    const CatalogueRecord record = record_new(plain, lines, width, created, changed);

    CatalogueHandle catalogue(path, false);
    bool ok = catalogue.handle >= 0;
    if (ok) {
        // At the end of the last whole record, so every record keeps its place.
        const long length = platform::file_length(catalogue.handle);
        ok = length >= 0 &&
             put_record(catalogue, path,
                        length / static_cast<long>(record_size) * static_cast<long>(record_size), record);
        ok = catalogue.close() && ok;
    }
    if (!ok) {
        // A catalogue made for this record goes again: the directory is as it was (one that
        // cannot be deleted is empty, and the forms list deletes an empty catalogue).
        if (made) static_cast<void>(safe_unlink(path));
        return AddResult::write_failed;
    }
    return AddResult::added;
}

std::string catalogue_add_message(AddResult result, const std::string& name) {
    switch (result) {
    case AddResult::added: break;
    case AddResult::already_catalogued:
        return text_with_name("Form already exists in quillpad.dat. '[1234567' ...Press any key to continue",
                              copy_upper_trim(name));
    case AddResult::write_failed: return catalogue_write_message;
    }
    return "";
}

namespace {

// The 110 category bytes of the record at offset, read into slots.
bool read_category_slots(Stream* catalogue, long offset, uint8_t (&slots)[record_categories_size]) {
    if (catalogue == nullptr || offset < 0) return false;
    const long at = offset + static_cast<long>(record_categories_at);
    return platform::stream_seek(catalogue, at, platform::seek_set) == 0 && read_exact(slots, sizeof slots, catalogue);
}

}  // namespace

CatalogueWrite catalogue_set_categories(Stream* catalogue, long offset, const CategoryTexts& categories) {
    uint8_t slots[record_categories_size];
    if (!read_category_slots(catalogue, offset, slots)) return CatalogueWrite::failed;
    for (std::size_t i = 0; i < record_category_count; ++i)
        record_put_text(slots, i * record_category_width, record_category_width, categories[i]);
    if (platform::stream_seek(catalogue, offset + static_cast<long>(record_categories_at), platform::seek_set) != 0)
        return CatalogueWrite::failed;
    if (safe_fwrite(slots, 1, sizeof slots, catalogue) != sizeof slots) return CatalogueWrite::failed;
    return platform::stream_flush(catalogue) == 0 ? CatalogueWrite::ok : CatalogueWrite::failed;
}

bool catalogue_read_categories(Stream* catalogue, long offset, CategoryTexts& categories) {
    uint8_t slots[record_categories_size];
    if (!read_category_slots(catalogue, offset, slots)) return false;
    for (std::size_t i = 0; i < record_category_count; ++i)
        categories[i] = record_text(slots, i * record_category_width, record_category_width);
    return true;
}

CatalogueIndex* catalogue_index_load(const std::string& directory) {
    const platform::OpenStream opened(safe_fopen(catalogue_path(directory), "rb"));
    Stream* s = opened.get();
    if (s == nullptr) return nullptr;
    void* area = platform::memory_allocate(sizeof(CatalogueIndex));
    if (area == nullptr) return nullptr;
    auto* index = new (area) CatalogueIndex;
    for (auto& entry : index->entries) {
        std::memset(entry.name, 0, sizeof entry.name);
        entry.offset = -1;
        entry.processed = 0;
    }
    CatalogueRecord record;
    for (int i = 0; i < catalogue_index_size && read_exact(record.bytes, record_size, s); ++i) {
        CatalogueIndexEntry& entry = index->entries[i];
        std::string name = record_name(record.bytes);
        if (name.size() < 8) name.resize(8, ' ');
        std::memcpy(entry.name, name.data(), name.size());
        entry.offset = static_cast<int32_t>(i * static_cast<long>(record_size));
    }
    return index;
}

void catalogue_index_free(CatalogueIndex* index) {
    if (index == nullptr) return;
    index->~CatalogueIndex();
    platform::memory_release(index);
}

int catalogue_index_count(const CatalogueIndex& index) {
    int n = 0;
    while (n < catalogue_index_size && index.entries[n].offset != -1) ++n;
    return n;
}

std::string catalogue_index_name(const CatalogueIndexEntry& entry) {
    return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

CatalogueIndexEntry* catalogue_index_find(CatalogueIndex& index, const std::string& name) {
    const std::string wanted = copy_upper_trim(name);
    const int n = catalogue_index_count(index);
    for (int i = 0; i < n; ++i)
        if (copy_upper_trim(catalogue_index_name(index.entries[i])) == wanted) return &index.entries[i];
    return nullptr;
}

CatalogueWrite catalogue_copy_record(const std::string& directory, CatalogueIndexEntry& entry,
                                     const std::string& destination) {
    // The source is only read, so a catalogue that may not be written (a protected diskette) copies.
    const platform::OpenStream source(safe_fopen(catalogue_path(directory), "rb"));
    Stream* from = source.get();
    if (from == nullptr) return CatalogueWrite::failed;
    const std::string target = catalogue_path(destination);
    CatalogueHandle to(target, true);
    if (to.handle < 0) return CatalogueWrite::failed;
    entry.processed = 1;
    // A failed copy into a catalogue made for it leaves no catalogue behind.
    auto fail = [&] {
        // One that cannot be deleted holds no record or only whole ones: the copy was appended.
        if (to.created && to.close()) static_cast<void>(safe_unlink(target));
        return CatalogueWrite::failed;
    };

    const std::string wanted = copy_upper_trim(catalogue_index_name(entry));
    // Whole records only: a record of the same name is replaced, else the new one follows the last.
    const long length = platform::file_length(to.handle);
    if (length < 0) return fail();
    const long whole = length / static_cast<long>(record_size) * static_cast<long>(record_size);
    long at = 0;
    uint8_t name[record_name_width];
    for (; at < whole; at += static_cast<long>(record_size)) {
        // A name that cannot be read fails the copy: writing at that place would overwrite
        // another form's record.
        if (!seek_to(to.handle, at) || safe_read(to.handle, name, sizeof name) != static_cast<long>(sizeof name))
            return fail();
        if (record_plain_name(name) == wanted) break;
    }

    CatalogueRecord record;
    if (platform::stream_seek(from, entry.offset, platform::seek_set) != 0 ||
        !read_exact(record.bytes, record_size, from) || !put_record(to, target, at, record))
        return fail();
    return to.close() ? CatalogueWrite::ok : CatalogueWrite::failed;
}

RewriteResult catalogue_rewrite(const std::string& directory, CatalogueIndex& index, const RewriteAsk& decide) {
    const std::string path = catalogue_path(directory);
    std::vector<uint8_t> old;
    {
        const platform::OpenStream opened(safe_fopen(path, "rb"));
        Stream* s = opened.get();
        if (s == nullptr) return RewriteResult::failed;
        const long length = platform::stream_length(s);
        if (length < 0) return RewriteResult::failed;
        old.resize(static_cast<std::size_t>(length));
        if (length > 0 && !read_exact(old.data(), old.size(), s)) return RewriteResult::failed;
    }
    const std::size_t records = old.size() / record_size;
    std::vector<uint8_t> kept;
    kept.reserve(records * record_size);
    std::size_t n = 0;
    for (const int count = catalogue_index_count(index); n < records && static_cast<int>(n) < count; ++n) {
        const CatalogueIndexEntry& entry = index.entries[n];
        const uint8_t* record = old.data() + n * record_size;
        if (entry.processed) {
            const RewriteDecision d = decide(entry);
            if (d == RewriteDecision::stop) return RewriteResult::stopped;
            if (d == RewriteDecision::remove) continue;
        }
        kept.insert(kept.end(), record, record + record_size);
    }
    // Records beyond the index were never offered for removal.
    kept.insert(kept.end(), old.begin() + static_cast<long>(n * record_size),
                old.begin() + static_cast<long>(records * record_size));

    if (kept.empty()) {
        // Emptying the catalogue deletes it; one that may not be written is refused, as a rewrite
        // of it is, so its forms' files are kept with their records.
        const int attributes = platform::file_attributes(path);
        if (attributes < 0 || (attributes & platform::attr_read_only) != 0) return RewriteResult::failed;
        return safe_unlink(path) == 0 && safe_access(path) == -1 ? RewriteResult::done : RewriteResult::failed;
    }
    if (kept == old) return RewriteResult::done;
    return safe_rewrite(path, {kept.data(), kept.size()}) ? RewriteResult::done : RewriteResult::failed;
}

long catalogue_count(const std::string& directory) {
    const platform::OpenStream opened(safe_fopen(catalogue_path(directory), "rb"));
    Stream* s = opened.get();
    if (s == nullptr) return 0;
    const long length = platform::stream_length(s);
    return length < 0 ? 0 : length / static_cast<long>(record_size);
}

}  // namespace catalogue
