#include "suite/catalogue/catalogue.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_rewrite.h"
#include "platform/memory.h"
#include "screen/dates.h"
#include "screen/safe_file.h"
#include "screen/text.h"
#include "suite/catalogue/message.h"

namespace {

using platform::Stream;

// Closes a stream when the scope ends.
struct Closer {
    Stream* s;
    ~Closer() {
        if (s != nullptr) platform::stream_close(s);
    }
};

bool read_exact(void* buffer, std::size_t n, Stream* s) { return safe_fread(buffer, 1, n, s) == n; }

// Opens a catalogue for update; when it does not exist and create is set, creates it empty.
Stream* open_for_update(const std::string& path, bool create) {
    Stream* s = safe_fopen(path, "r+b");
    if (s == nullptr && create && safe_access(path) == -1) s = safe_fopen(path, "w+b");
    return s;
}

std::string directory_file(const std::string& directory, const std::string& name) {
    std::string dir = directory;
    dir_slash(dir, true);
    return dir + name;
}

// Line count and width of a form file read as text.
void measure_form(const std::string& path, int& lines, unsigned& width) {
    std::string text;
    Stream* s = safe_fopen(path, "rt");
    if (s != nullptr) {
        char piece[4096];
        for (std::size_t n; (n = safe_fread(piece, 1, sizeof piece, s)) > 0;) text.append(piece, n);
        platform::stream_close(s);
    }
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

int catalogue_add_form(const std::string& directory, const std::string& name) {
    const std::string plain = copy_upper_trim(name);
    const std::string path = catalogue_path(directory);
    {
        Stream* s = open_for_update(path, true);
        if (s == nullptr) {
            message_wait(" Error writing to quillpad.dat file ... Press any key to continue");
            return 1;
        }
        Closer closer{s};
        if (catalogue_find(s, plain) >= 0) {
            std::string text = "Form already exists in quillpad.dat. '[1234567' ...Press any key to continue";
            std::string padded = plain;
            padded.resize(8, ' ');
            text.replace(text.find('['), 8, padded);
            message_wait(text);
            return 1;
        }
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

    Stream* s = open_for_update(path, false);
    bool ok = s != nullptr;
    if (ok) {
        // At the end of the last whole record, so every record keeps its place.
        const long length = platform::stream_length(s);
        ok = length >= 0 &&
             platform::stream_seek(s, length / static_cast<long>(record_size) * static_cast<long>(record_size),
                                   platform::seek_set) == 0 &&
             safe_fwrite(record.bytes, 1, record_size, s) == record_size;
        ok = platform::stream_close(s) == 0 && ok;
    }
    if (!ok) {
        message_wait(" Error writing to quillpad.dat file ... Press any key to continue");
        return 1;
    }
    return 0;
}

int catalogue_set_categories(Stream* catalogue, long offset, const CategoryTexts& categories) {
    if (catalogue == nullptr || offset < 0) return 1;
    const long at = offset + static_cast<long>(record_categories_at);
    uint8_t slots[record_categories_size];
    if (platform::stream_seek(catalogue, at, platform::seek_set) != 0 ||
        !read_exact(slots, sizeof slots, catalogue))
        return 1;
    for (std::size_t i = 0; i < record_category_count; ++i)
        record_put_text(slots, i * record_category_width, record_category_width, categories[i]);
    if (platform::stream_seek(catalogue, at, platform::seek_set) != 0) return 1;
    if (safe_fwrite(slots, 1, sizeof slots, catalogue) != sizeof slots) return 1;
    return platform::stream_flush(catalogue) == 0 ? 0 : 1;
}

CatalogueIndex* catalogue_index_load(const std::string& directory) {
    Stream* s = safe_fopen(catalogue_path(directory), "rb");
    if (s == nullptr) return nullptr;
    Closer closer{s};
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

int catalogue_copy_record(const std::string& directory, CatalogueIndexEntry& entry, const std::string& destination) {
    // The source is only read, so a catalogue that may not be written (a protected diskette) copies.
    Stream* from = safe_fopen(catalogue_path(directory), "rb");
    if (from == nullptr) return 1;
    Closer close_from{from};
    Stream* to = open_for_update(catalogue_path(destination), true);
    if (to == nullptr) return 1;
    Closer close_to{to};

    const std::string wanted = copy_upper_trim(catalogue_index_name(entry));
    // Whole records only: a record of the same name is replaced, else the new one follows the last.
    long at = 0;
    const long length = platform::stream_length(to);
    if (length < 0) {
        entry.processed = 1;
        return 1;
    }
    const long whole = length / static_cast<long>(record_size) * static_cast<long>(record_size);
    uint8_t name[record_name_width];
    for (; at < whole; at += static_cast<long>(record_size)) {
        // A name that cannot be read fails the copy: writing at that place would overwrite
        // another form's record.
        if (platform::stream_seek(to, at, platform::seek_set) != 0 || !read_exact(name, sizeof name, to)) {
            entry.processed = 1;
            return 1;
        }
        if (record_plain_name(name) == wanted) break;
    }

    CatalogueRecord record;
    entry.processed = 1;
    if (platform::stream_seek(from, entry.offset, platform::seek_set) != 0 ||
        !read_exact(record.bytes, record_size, from))
        return 1;
    if (platform::stream_seek(to, at, platform::seek_set) != 0 ||
        safe_fwrite(record.bytes, 1, record_size, to) != record_size)
        return 1;
    close_to.s = nullptr;
    return platform::stream_close(to) == 0 ? 0 : 1;
}

int catalogue_rewrite(const std::string& directory, CatalogueIndex& index, const RewriteAsk& decide) {
    const std::string path = catalogue_path(directory);
    std::vector<uint8_t> old;
    {
        Stream* s = safe_fopen(path, "rb");
        if (s == nullptr) return 1;
        Closer closer{s};
        const long length = platform::stream_length(s);
        if (length < 0) return 1;
        old.resize(static_cast<std::size_t>(length));
        if (length > 0 && !read_exact(old.data(), old.size(), s)) return 1;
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
            if (d == RewriteDecision::stop) return 27;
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
        if (attributes < 0 || (attributes & platform::attr_read_only) != 0) return 1;
        return safe_unlink(path) == 0 && safe_access(path) == -1 ? 0 : 1;
    }
    if (kept == old) return 0;
    // Repeated while the drive prompt asks for a retry, as the safe file operations are.
    bool written;
    do {
        drive_error_set_state(0);
        written = platform::file_rewrite(path, {kept.data(), kept.size()});
    } while (!written && drive_error_state() == 1);
    return written ? 0 : 1;
}

long catalogue_count(const std::string& directory) {
    Stream* s = safe_fopen(catalogue_path(directory), "rb");
    if (s == nullptr) return 0;
    Closer closer{s};
    const long length = platform::stream_length(s);
    return length < 0 ? 0 : length / static_cast<long>(record_size);
}
