#include "suite/catalogue/catalogue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "common/dates.h"
#include "common/safe_file.h"
#include "common/text.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/file_lock.h"
#include "platform/memory.h"

using namespace common;

namespace catalogue {

namespace {

using platform::Stream;

// A short read counts as failure, so an incomplete record at the end of the file ends a scan like
// the end itself.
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
    // An empty directory gets no backslash, so the name then refers to the current directory.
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
    // Seeking each time lets callers ask for records in any order. Only the head is read, so the
    // stream is not left at the next record.
    if (platform::stream_seek(catalogue, n * static_cast<long>(record_size), platform::seek_set) != 0) return false;
    return read_exact(head.bytes, record_head_size, catalogue);
}

// The search begins at the stream's current position, so a caller who wants the whole file must be
// at its start, as after opening. The result is the record's byte offset, or -1; categories is
// written only on a match.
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

platform::FileLock catalogue_lock(const std::string& directory) {
    return platform::lock_file(catalogue_path(directory), catalogue_file_name);
}

AddResult catalogue_add_form(const std::string& directory, const std::string& name) {
    const std::string plain = copy_upper_trim(name);
    const std::string path = catalogue_path(directory);
    // Under the catalogue's lock from the look for the name to the record appended, so that two
    // users adding at once neither lose a record nor add one name twice.
    const platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up()) return AddResult::given_up;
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
    case AddResult::given_up: break;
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

CatalogueWrite catalogue_set_categories(const std::string& directory, const std::string& name,
                                        const CategoryTexts& categories) {
    // The record is looked for again under the lock: another user may have moved it meanwhile.
    const platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up()) return CatalogueWrite::failed;
    const platform::OpenStream opened(safe_fopen(catalogue_path(directory), "r+b"));
    Stream* catalogue = opened.get();
    if (catalogue == nullptr) return CatalogueWrite::failed;
    const long offset = catalogue_find(catalogue, name);
    if (offset < 0) return CatalogueWrite::failed;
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
    // The index was built by placement new in platform memory, so it is destroyed and released in
    // two steps, not deleted.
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

namespace {

// The offset of the k-th record (from 0) of a name, or -1.
long nth_of_name(const std::vector<uint8_t>& bytes, const std::string& name, std::size_t k) {
    for (std::size_t at = 0; at + record_size <= bytes.size(); at += record_size)
        if (record_plain_name(bytes.data() + at) == name && k-- == 0) return static_cast<long>(at);
    return -1;
}

// The whole catalogue of a directory: 0, -1 when it cannot be opened, 1 when a read failed.
int read_catalogue(const std::string& path, std::vector<uint8_t>& bytes) {
    const platform::OpenStream opened(safe_fopen(path, "rb"));
    Stream* s = opened.get();
    if (s == nullptr) return -1;
    const long length = platform::stream_length(s);
    if (length < 0) return 1;
    bytes.resize(static_cast<std::size_t>(length));
    return length > 0 && !read_exact(bytes.data(), bytes.size(), s) ? 1 : 0;
}

// The plain names of the whole records in the first whole bytes of a catalogue, read in pieces
// of many records at a time; false when a read failed: writing at a place not looked at could
// overwrite another form's record.
bool record_names(int handle, long whole, std::vector<std::string>& names) {
    constexpr std::size_t piece_records = 64;
    std::vector<uint8_t> piece(piece_records * record_size);
    names.clear();
    if (whole > 0 && !seek_to(handle, 0)) return false;
    for (long at = 0; at < whole;) {
        const std::size_t n = std::min<std::size_t>(piece.size(), static_cast<std::size_t>(whole - at));
        if (safe_read(handle, piece.data(), n) != static_cast<long>(n)) return false;
        for (std::size_t r = 0; r < n; r += record_size) names.push_back(record_plain_name(piece.data() + r));
        at += static_cast<long>(n);
    }
    return true;
}

}  // namespace

platform::FileLock catalogue_pair_lock(const std::string& directory, const std::string& destination) {
    return platform::lock_files(
        {{catalogue_path(directory), catalogue_file_name}, {catalogue_path(destination), catalogue_file_name}});
}

struct RecordCopier::State {
    std::string source, target;
    platform::OpenStream from;
    std::optional<CatalogueHandle> to;
    bool wrote = false;              // a record reached the destination since it was opened
    long length = 0;                 // the destination's length
    std::vector<std::string> names;  // the names of its whole records
};

RecordCopier::RecordCopier(const std::string& directory, const std::string& destination)
    : state_(std::make_unique<State>()) {
    state_->source = catalogue_path(directory);
    state_->target = catalogue_path(destination);
}

RecordCopier::~RecordCopier() { static_cast<void>(close()); }

bool RecordCopier::close() {
    State& s = *state_;
    bool closed = true;
    if (s.to) closed = s.to->close();
    s.to.reset();
    s.from.reset();
    return closed;
}

CatalogueWrite RecordCopier::copy(CatalogueIndexEntry& entry) {
    State& s = *state_;
    // The source is only read, so a catalogue that may not be written (a protected diskette) copies.
    if (!s.from) s.from = platform::OpenStream(safe_fopen(s.source, "rb"));
    Stream* from = s.from.get();
    if (from == nullptr) return CatalogueWrite::failed;
    const std::string wanted = copy_upper_trim(catalogue_index_name(entry));
    // The record as the catalogue holds it now: the entry's own place when it still holds the
    // name, else the first record of the name (another user changed the catalogue meanwhile). A
    // record gone meanwhile is a form without a record: nothing to copy.
    CatalogueRecord record;
    long offset = entry.offset;
    if (platform::stream_seek(from, offset, platform::seek_set) != 0 || !read_exact(record.bytes, record_size, from) ||
        record_plain_name(record.bytes) != wanted) {
        if (platform::stream_seek(from, 0, platform::seek_set) != 0) return CatalogueWrite::failed;
        offset = catalogue_find(from, wanted);
        if (offset < 0) {
            entry.processed = 1;
            return CatalogueWrite::ok;
        }
        if (platform::stream_seek(from, offset, platform::seek_set) != 0 ||
            !read_exact(record.bytes, record_size, from))
            return CatalogueWrite::failed;
    }
    // A failed copy leaves the destination as it was and starts the next one afresh; a catalogue
    // made for the copies that none reached is deleted again.
    auto fail = [&] {
        // One that cannot be deleted holds no record or only whole ones: the copy was appended.
        if (s.to && s.to->created && !s.wrote && s.to->close()) static_cast<void>(safe_unlink(s.target));
        s.to.reset();
        return CatalogueWrite::failed;
    };
    if (!s.to) {
        s.to.emplace(s.target, true);
        s.wrote = false;
        if (s.to->handle < 0) return fail();
        // Whole records only: a record of the same name is replaced, else the new one follows the last.
        s.length = platform::file_length(s.to->handle);
        if (s.length < 0 || !record_names(s.to->handle, s.length / static_cast<long>(record_size) * static_cast<long>(record_size), s.names))
            return fail();
    }
    entry.processed = 1;
    const auto same = std::find(s.names.begin(), s.names.end(), wanted);
    const long at = static_cast<long>(same - s.names.begin()) * static_cast<long>(record_size);
    const long length = s.length;
    if (!put_record(*s.to, s.target, at, record)) return fail();
    s.wrote = true;
    if (s.to->handle < 0) {
        s.to.reset();  // rewritten whole: opened and read again for the next copy
    } else if (at == length) {
        s.names.push_back(wanted);
        s.length += static_cast<long>(record_size);
    }
    return CatalogueWrite::ok;
}

CatalogueWrite catalogue_copy_record(const std::string& directory, CatalogueIndexEntry& entry,
                                     const std::string& destination) {
    const platform::FileLock lock = catalogue_pair_lock(directory, destination);
    if (lock.given_up()) return CatalogueWrite::failed;
    RecordCopier copier(directory, destination);
    const CatalogueWrite result = copier.copy(entry);
    const bool closed = copier.close();
    return result == CatalogueWrite::ok && !closed ? CatalogueWrite::failed : result;
}

RewriteResult catalogue_rewrite(const std::string& directory, CatalogueIndex& index, const RewriteAsk& decide,
                                const std::function<void()>& then) {
    const std::string path = catalogue_path(directory);
    // The decisions first, so that no question is answered while other users wait.
    const int count = catalogue_index_count(index);
    std::vector<bool> removed(static_cast<std::size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        const CatalogueIndexEntry& entry = index.entries[i];
        if (!entry.processed) continue;
        const RewriteDecision d = decide(entry);
        if (d == RewriteDecision::stop) return RewriteResult::stopped;
        removed[static_cast<std::size_t>(i)] = d == RewriteDecision::remove;
    }

    const platform::FileLock lock = catalogue_lock(directory);
    if (lock.given_up()) return RewriteResult::stopped;
    // Read again under the lock: another user may have added, removed or moved records since the
    // index was made, so a removed entry is found as the same record of its name (the first, the
    // second ... of that name), wherever it stands now.
    std::vector<uint8_t> old;
    if (read_catalogue(path, old) != 0) return RewriteResult::failed;
    const std::size_t records = old.size() / record_size;
    std::vector<bool> dropped(records, false);
    for (int i = 0; i < count; ++i) {
        if (!removed[static_cast<std::size_t>(i)]) continue;
        const std::string name = copy_upper_trim(catalogue_index_name(index.entries[i]));
        std::size_t k = 0;
        for (int j = 0; j < i; ++j)
            if (copy_upper_trim(catalogue_index_name(index.entries[j])) == name) ++k;
        const long at = nth_of_name(old, name, k);
        if (at >= 0) dropped[static_cast<std::size_t>(at) / record_size] = true;
    }
    std::vector<uint8_t> kept;
    kept.reserve(records * record_size);
    for (std::size_t n = 0; n < records; ++n)
        if (!dropped[n]) kept.insert(kept.end(), old.begin() + static_cast<long>(n * record_size),
                                     old.begin() + static_cast<long>((n + 1) * record_size));

    bool written = true;
    if (kept.empty()) {
        // Emptying the catalogue deletes it; one that may not be written is refused, as a rewrite
        // of it is, so its forms' files are kept with their records.
        const int attributes = platform::file_attributes(path);
        if (attributes < 0 || (attributes & platform::attr_read_only) != 0) return RewriteResult::failed;
        written = safe_unlink(path) == 0 && safe_access(path) == -1;
    } else if (kept != old) {
        written = safe_rewrite(path, {kept.data(), kept.size()});
    }
    if (!written) return RewriteResult::failed;
    if (then) then();
    return RewriteResult::done;
}

long catalogue_count(const std::string& directory) {
    const platform::OpenStream opened(safe_fopen(catalogue_path(directory), "rb"));
    Stream* s = opened.get();
    if (s == nullptr) return 0;
    const long length = platform::stream_length(s);
    return length < 0 ? 0 : length / static_cast<long>(record_size);
}

}  // namespace catalogue
