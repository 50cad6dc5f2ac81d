// Case-insensitive name lookup with a per-directory cache.
//
// A name is looked up with direct calls first: the name as given, then its upper-case form (which
// sorts before every other spelling of the same letters, so it is also the byte-wise first twin).
// Only when both miss is the directory read; what the read found is kept, keyed by the directory's
// identity (device, inode, change and modification times to the nanosecond, size), until the
// directory changes. A directory whose last change is so recent that a second change could still
// get the same time stamp (within the file system's time stamp granularity) is read for the one
// name instead and nothing is kept. Changes this program makes itself are applied to a valid cache,
// which then stays valid under the directory's new identity.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "platform/detail/files.h"

namespace platform::detail {

namespace {

struct DirIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    off_t size = 0;
    struct timespec taken {};  // when the identity was taken (not part of it)
    bool operator==(const DirIdentity& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec && size == o.size;
    }
};

struct Spellings {
    std::string chosen;  // the byte-wise first host name
    int count = 0;       // host names spelling the same upper-case name
};

struct DirCache {
    DirIdentity id;
    bool trusted = false;
    std::unordered_map<std::string, Spellings> names;  // by upper-case name
};

std::unordered_map<std::string, DirCache> g_cache;
LookupStats g_stats;
constexpr std::size_t max_cached_dirs = 256;

// The entry a lookup last asked for by its name, and what lstat said of it then (missing: the
// errno ENOENT).
struct FoundEntry {
    std::string host;
    struct stat st {};
    int missing = 0;
};
std::optional<FoundEntry> g_found;

bool identity_of(const std::string& dir, DirIdentity& id);

// identity_of for a lookup, from what the current call saw of the directory when it did
// (directory_seen; nothing has changed it since).
bool identity_seen(const std::string& dir, DirIdentity& id) {
    struct timespec taken;
    const struct stat* st = seen_stat(dir, taken);
    if (!st) return identity_of(dir, id);
    id.taken = taken;
    id.dev = st->st_dev;
    id.ino = st->st_ino;
    id.mtime = st->st_mtim;
    id.ctime = st->st_ctim;
    id.size = st->st_size;
    return true;
}

bool identity_of(const std::string& dir, DirIdentity& id) {
    ::clock_gettime(CLOCK_REALTIME, &id.taken);
    struct stat st;
    if (no_eintr([&] { return ::stat(dir.c_str(), &st); }) != 0) return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    id.size = st.st_size;
    return true;
}

// Calls f with the name of each entry of a directory but "." and ".." (one directory read). False,
// errno set, when the directory cannot be read.
template <class F>
bool each_entry(const std::string& dir, F f) {
    ++g_stats.directory_reads;
    DIR* d = nullptr;
    do {
        d = ::opendir(dir.c_str());
    } while (!d && errno == EINTR);
    if (!d) return false;
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) f(e->d_name);
    }
    ::closedir(d);
    return true;
}

// Reads a directory: for each upper-case name the byte-wise first host name spelling it.
bool read_names(const std::string& dir, std::unordered_map<std::string, Spellings>& names) {
    return each_entry(dir, [&](const char* name) {
        std::string host = name;
        Spellings& sp = names[dos_upper(host)];
        if (sp.count++ == 0 || host < sp.chosen) sp.chosen = host;
    });
}

long long nanoseconds(const struct timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

// True when a change made to the directory after its identity was taken (during the read that
// follows, or later) could still get the time stamps it has, so that its identity would not show
// the change. File systems stamp changes with a clock of a few milliseconds' resolution (20 ms
// covers it, and exFAT's 10 ms); one whose stamps have no fraction of a second keeps whole seconds
// (two for FAT's modification times).
bool too_recent(const DirIdentity& id) {
    const long long granularity =
        id.mtime.tv_nsec == 0 && id.ctime.tv_nsec == 0 ? 2000000000LL : 20000000LL;
    const long long last = std::max(nanoseconds(id.mtime), nanoseconds(id.ctime));
    return nanoseconds(id.taken) - last < granularity;
}

// Reads a directory into its cache slot (nothing, errno set, when it cannot be read). last_change_ours:
// the directory's last change was made by this program (it was just made), which makes a read
// straight after it as good as a change applied to the cache.
const DirCache* read_into_cache(const std::string& dir, const DirIdentity& id, bool last_change_ours = false) {
    DirCache fresh;
    if (!read_names(dir, fresh.names)) return nullptr;
    DirIdentity after;
    // Trusted only when the directory did not change during the read and its last change is older
    // than its time stamps' granularity.
    fresh.trusted = identity_of(dir, after) && after == id && (last_change_ours || !too_recent(id));
    fresh.id = id;
    if (g_cache.size() >= max_cached_dirs) g_cache.clear();
    auto& slot = g_cache[dir];
    slot = std::move(fresh);
    return &slot;
}

// The cache of a directory of that identity: what was kept, or read again when it changed.
const DirCache* cache_for(const std::string& dir, const DirIdentity& id) {
    auto it = g_cache.find(dir);
    if (it != g_cache.end() && it->second.trusted && it->second.id == id) return &it->second;
    return read_into_cache(dir, id);
}

const DirCache* cache_for(const std::string& dir) {
    DirIdentity id;
    return identity_of(dir, id) ? cache_for(dir, id) : nullptr;
}

// The host spelling of one upper-case name, found by reading the directory without keeping what
// was read (a directory that is changing): the byte-wise first of its spellings, as a cached read
// chooses. False, errno set, when the directory cannot be read.
bool scan_for(const std::string& dir, const std::string& upper, std::optional<std::string>& chosen) {
    chosen.reset();
    return each_entry(dir, [&](const char* name) {
        const std::size_t n = std::strlen(name);
        if (n != upper.size()) return;
        for (std::size_t i = 0; i < n; ++i)
            if (dos_upper(name[i]) != upper[i]) return;
        if (!chosen || name < *chosen) chosen = std::string(name, n);
    });
}

// An errno of a failed directory read that is more than "cannot be listed".
bool read_failure_matters(int err) { return err != ENOENT && err != ENOTDIR && err != EACCES && err != EPERM; }

bool entry_exists(const std::string& dir, const std::string& name, int& err, bool* is_link) {
    ++g_stats.direct;
    struct stat st;
    std::string host = host_join(dir, name);
    if (no_eintr([&] { return ::lstat(host.c_str(), &st); }) == 0) {
        if (is_link) *is_link = S_ISLNK(st.st_mode);
        g_found = FoundEntry{std::move(host), st};
        return true;
    }
    if (errno == ENOENT) g_found = FoundEntry{std::move(host), {}, ENOENT};
    else g_found.reset();
    if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG) err = errno;
    return false;
}

}  // namespace

LookupStats& lookup_stats() { return g_stats; }

void found_forget() { g_found.reset(); }

int lstat_found(const std::string& host, struct stat& st) {
    if (g_found && g_found->host == host) {
        const int missing = g_found->missing;
        st = g_found->st;
        g_found.reset();
        if (missing == 0) return 0;
        errno = missing;
        return -1;
    }
    return ::lstat(host.c_str(), &st);
}

std::optional<std::string> lookup_name(const std::string& host_dir, const std::string& name, int& host_errno,
                                       bool* is_link) {
    host_errno = 0;
    if (is_link) *is_link = false;
    if (entry_exists(host_dir, name, host_errno, is_link)) return name;
    if (host_errno) return std::nullopt;
    std::string upper = dos_upper(name);
    if (upper != name) {
        if (entry_exists(host_dir, upper, host_errno, is_link)) return upper;
        if (host_errno) return std::nullopt;
    }
    std::optional<std::string> chosen;
    DirIdentity id;
    if (!identity_seen(host_dir, id)) {
        if (read_failure_matters(errno)) host_errno = errno;
        return std::nullopt;
    }
    auto it = g_cache.find(host_dir);
    if (!(it != g_cache.end() && it->second.trusted && it->second.id == id) && too_recent(id)) {
        // A directory that changes as names are looked up (files being made one after the other)
        // would be read whole at each lookup only to be thrown away: look for the one name.
        if (it != g_cache.end()) g_cache.erase(it);
        if (!scan_for(host_dir, upper, chosen)) {
            if (read_failure_matters(errno)) host_errno = errno;
            return std::nullopt;
        }
    } else {
        const DirCache* cache = cache_for(host_dir, id);
        if (!cache) {
            if (read_failure_matters(errno)) host_errno = errno;
            return std::nullopt;
        }
        auto found = cache->names.find(upper);
        if (found != cache->names.end()) chosen = found->second.chosen;
    }
    if (!chosen) return std::nullopt;
    if (is_link) {
        struct stat st;
        *is_link = ::lstat(host_join(host_dir, *chosen).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    return chosen;
}

void cache_invalidate(const std::string& host_dir) { g_cache.erase(host_dir); }

void cache_directory_made(const std::string& host_dir) {
    DirIdentity id;
    if (identity_of(host_dir, id)) read_into_cache(host_dir, id, true);
}

CacheMark cache_mark(const std::string& host_dir) {
    CacheMark mark;
    auto it = g_cache.find(host_dir);
    DirIdentity id;
    mark.valid = it != g_cache.end() && it->second.trusted && identity_of(host_dir, id) && id == it->second.id;
    return mark;
}

void cache_changed(const std::string& host_dir, CacheMark mark, const std::string& removed, const std::string& added) {
    auto it = g_cache.find(host_dir);
    DirIdentity id;
    if (!mark.valid || it == g_cache.end() || !identity_of(host_dir, id)) {
        cache_invalidate(host_dir);
        return;
    }
    auto& names = it->second.names;
    if (!removed.empty()) {
        auto r = names.find(dos_upper(removed));
        // With twins the next spelling is not known here: read the directory again.
        if (r == names.end() || r->second.count != 1 || r->second.chosen != removed) {
            cache_invalidate(host_dir);
            return;
        }
        names.erase(r);
    }
    if (!added.empty()) {
        Spellings& sp = names[dos_upper(added)];
        if (sp.count++ == 0 || added < sp.chosen) sp.chosen = added;
    }
    it->second.id = id;
}
void cache_clear() { g_cache.clear(); }

std::vector<std::pair<std::string, std::string>> directory_names(const std::string& host_dir, bool& ok) {
    std::vector<std::pair<std::string, std::string>> out;
    // A listing reads the directory unless the cache holds it unchanged; what it read serves the
    // lookups that follow.
    const DirCache* cache = cache_for(host_dir);
    ok = cache != nullptr;
    if (!ok) return out;
    for (const auto& [upper, sp] : cache->names) out.emplace_back(upper, sp.chosen);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform::detail
