// Two files replaced as one step through a commit record, the recovery of what a program that
// ended half-way left, and the sweep of scratch files of programs no longer running.
//
// The record is written before either scratch file exists, so every scratch file a commit makes is
// named by a record that is already on disk: whatever point a kill hits, the next recovery finds
// all there is to finish or remove. A record cut short while it was written fails its checksum and
// names nothing that exists yet.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "platform/dos_case.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "platform/detail/files.h"
#include "platform/file_lock.h"

namespace platform {

using namespace detail;

namespace {

constexpr const char* record_prefix = ".qp-scratch-commit-";
constexpr char record_magic[8] = {'Q', 'P', 'C', 'O', 'M', 'M', 'I', 'T'};
constexpr std::size_t record_files = 2;

// One file of a commit record; the names are host names in the record's directory.
struct RecordFile {
    std::string target, scratch;
    uint64_t size = 0, sum = 0;  // of the new contents
};

struct Record {
    uint32_t pid = 0;  // the program that wrote it
    std::vector<RecordFile> files;
};

// FNV-1a, 64 bits: any change of one byte, and in practice any cut, changes it.
uint64_t checksum(const uint8_t* data, std::size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

uint64_t checksum(FileBytes bytes) { return checksum(static_cast<const uint8_t*>(bytes.data), bytes.size); }

void put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_name(std::vector<uint8_t>& out, const std::string& name) {
    put(out, name.size(), 2);
    out.insert(out.end(), name.begin(), name.end());
}

// Layout: magic, pid (4), file count (2), per file the target and scratch names (a 2-byte length
// and the bytes each), size (8) and checksum (8) of the new contents; then the checksum (8) of
// everything before it. Numbers little-endian.
std::vector<uint8_t> record_bytes(const Record& r) {
    std::vector<uint8_t> out(record_magic, record_magic + sizeof record_magic);
    put(out, r.pid, 4);
    put(out, r.files.size(), 2);
    for (const RecordFile& f : r.files) {
        put_name(out, f.target);
        put_name(out, f.scratch);
        put(out, f.size, 8);
        put(out, f.sum, 8);
    }
    put(out, checksum(out.data(), out.size()), 8);
    return out;
}

// Reads a record's bytes field by field, never past the end.
struct RecordReader {
    const std::vector<uint8_t>& b;
    std::size_t at = 0, end = 0;
    bool number(int bytes, uint64_t& v) {
        if (end - at < static_cast<std::size_t>(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
        at += static_cast<std::size_t>(bytes);
        return true;
    }
    bool name(std::string& s) {
        uint64_t n = 0;
        if (!number(2, n) || end - at < n) return false;
        s.assign(reinterpret_cast<const char*>(b.data() + at), n);
        at += n;
        return true;
    }
};

// A plain name in the record's own directory.
bool plain_name(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

// False for a record that is cut short, damaged, or names anything but two targets and their
// scratch files in its directory.
bool record_read(const std::vector<uint8_t>& b, Record& r) {
    constexpr std::size_t least = sizeof record_magic + 4 + 2 + 8;
    if (b.size() < least) return false;
    RecordReader tail{b, b.size() - 8, b.size()};
    uint64_t sum = 0;
    if (!tail.number(8, sum) || sum != checksum(b.data(), b.size() - 8)) return false;
    if (std::memcmp(b.data(), record_magic, sizeof record_magic) != 0) return false;
    RecordReader in{b, sizeof record_magic, b.size() - 8};
    uint64_t pid = 0, count = 0;
    if (!in.number(4, pid) || !in.number(2, count) || pid == 0 || pid > INT32_MAX || count != record_files) return false;
    r.pid = static_cast<uint32_t>(pid);
    r.files.assign(count, {});
    for (RecordFile& f : r.files) {
        if (!in.name(f.target) || !in.name(f.scratch) || !in.number(8, f.size) || !in.number(8, f.sum)) return false;
        if (!plain_name(f.target) || is_scratch_name(f.target) || !plain_name(f.scratch) || !is_scratch_name(f.scratch) ||
            is_commit_record_name(f.scratch))
            return false;
    }
    return in.at == in.end;
}

// This program has no commit under way while it recovers or sweeps, so its own pid counts as gone
// (a record it left after a failed put-back, or one of an earlier program with the same pid).
bool process_running(long pid) {
    if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool host_read(const std::string& path, std::vector<uint8_t>& out) {
    int fd = no_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
    if (fd < 0) return false;
    out.clear();
    uint8_t buffer[65536];
    ssize_t n = 0;
    while ((n = no_eintr([&] { return ::read(fd, buffer, sizeof buffer); })) > 0) out.insert(out.end(), buffer, buffer + n);
    ::close(fd);
    return n == 0;
}

// True when the host file is a plain file holding contents of that size and checksum.
bool holds(const std::string& path, uint64_t size, uint64_t sum) {
    struct stat st;
    std::vector<uint8_t> bytes;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == size &&
           host_read(path, bytes) && bytes.size() == size && checksum(bytes.data(), bytes.size()) == sum;
}

// The host path a commit writes for a DOS name (the file itself, or what a link inside the drive
// leads to), as scratch_open resolves it. With gate, a drive that is not ready asks the
// critical-error hook; without, it gives nothing.
std::optional<std::string> target_host(const std::string& dos_path, bool gate) {
    DosPath p;
    if (!parse_path(dos_path, p)) return std::nullopt;
    if (is_device_name(dos_path)) {
        set_last_error(err_access_denied);
        return std::nullopt;
    }
    if (gate ? !drive_gate(p.drive, true) : !drive_ready(p.drive)) return std::nullopt;
    ResolveFor how;
    how.mode = Resolve::create;
    how.writing = true;
    return resolve_parsed(p, how);
}

// The record of the pair whose first file is at that host path.
std::string record_path(const std::string& first_host) {
    return host_join(host_parent(first_host), record_prefix + dos_upper(host_base(first_host)));
}

// The pid a scratch file's name holds (".qp-scratch-PID-N-NS"), or -1.
long scratch_pid(const std::string& name) {
    std::size_t at = std::strlen(scratch_prefix), end = at;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9' && end - at < 10) ++end;
    if (end == at || end >= name.size() || name[end] != '-') return -1;
    return std::stol(name.substr(at, end - at));
}

std::set<std::string>& swept_directories() {
    static std::set<std::string> swept;
    return swept;
}

}  // namespace

namespace detail {

bool is_commit_record_name(const std::string& host_name) {
    return ascii_lower(host_name).rfind(record_prefix, 0) == 0;
}

bool recover_commit(const std::string& record) {
    struct stat st;
    if (::lstat(record.c_str(), &st) != 0) return true;
    const std::string dir = host_parent(record);
    // Under the pair's lock, taken only when no other program holds it: one that does is in the
    // middle of its commit, on this machine or another, and the record is its own.
    const FileLock lock = lock_host_now(host_join(dir, host_base(record).substr(std::strlen(record_prefix))));
    if (lock.given_up()) return false;
    if (::lstat(record.c_str(), &st) != 0) return true;
    std::vector<uint8_t> bytes;
    if (fault_call() || !S_ISREG(st.st_mode) || !host_read(record, bytes)) return false;
    Record r;
    const bool whole = record_read(bytes, r);
    if (!whole) r.files.clear();  // nothing a damaged record names is trusted
    if (whole && process_running(r.pid)) return false;

    // Forward when every file's new contents are there whole, in its scratch file or already in
    // place; otherwise the commit never reached its renames and its scratch files go.
    bool forward = whole;
    std::vector<bool> scratch_there;
    for (const RecordFile& f : r.files) {
        if (fault_call()) return false;
        scratch_there.push_back(::lstat(host_join(dir, f.scratch).c_str(), &st) == 0);
        forward = forward && holds(host_join(dir, scratch_there.back() ? f.scratch : f.target), f.size, f.sum);
    }
    struct Forget {
        const std::string& dir;
        ~Forget() { cache_invalidate(dir); }
    } forget{dir};
    for (std::size_t i = 0; i < r.files.size(); ++i) {
        if (!scratch_there[i]) continue;
        if (fault_call()) return false;
        const std::string scratch = host_join(dir, r.files[i].scratch);
        if (forward) {
            if (no_eintr([&] { return ::rename(scratch.c_str(), host_join(dir, r.files[i].target).c_str()); }) != 0)
                return false;
            sync_directory(dir);
        } else if (::unlink(scratch.c_str()) != 0 && errno != ENOENT) {
            return false;
        }
    }
    if (fault_call()) return false;
    return ::unlink(record.c_str()) == 0 || errno == ENOENT;
}

void scratch_sweep(const std::string& dir) {
    if (!swept_directories().insert(dir).second) return;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> records, scratch;
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (is_commit_record_name(name)) records.push_back(name);
        else if (is_scratch_name(name)) scratch.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : records) recover_commit(host_join(dir, name));
    const time_t now = ::time(nullptr);
    bool removed = false;
    for (const std::string& name : scratch) {
        long pid = scratch_pid(name);
        if (pid <= 0 || pid == static_cast<long>(::getpid()) || process_running(pid)) continue;
        const std::string path = host_join(dir, name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime > now - scratch_stale_seconds) continue;
        removed = ::unlink(path.c_str()) == 0 || removed;
    }
    if (removed) cache_invalidate(dir);
}

void scratch_sweep_reset() { swept_directories().clear(); }

}  // namespace detail

int commit_pair(const std::string& first, FileBytes first_bytes, const std::string& second, FileBytes second_bytes) {
    const std::string* targets[record_files] = {&first, &second};
    const FileBytes bytes[record_files] = {first_bytes, second_bytes};
    std::string host[record_files];
    for (std::size_t i = 0; i < record_files; ++i) {
        auto h = target_host(*targets[i], true);
        if (!h) return static_cast<int>(i + 1);
        host[i] = *h;
    }
    const std::string dir = host_parent(host[0]);
    if (host_parent(host[1]) != dir) {
        set_last_error(err_access_denied);  // the record keeps one directory's pair
        return 2;
    }
    // The pair stays locked for the whole commit (the lock a caller holds nests), so that no other
    // program's recovery takes this commit's record for one a program left.
    const std::string shown = first.substr(first.find_last_of("\\:") + 1);
    const FileLock lock = FileLockAccess::lock_hosts({{host[0], shown}}, true);
    if (lock.given_up()) {
        set_last_error(err_access_denied);
        return 1;
    }
    const std::string record = record_path(host[0]);
    if (!recover_commit(record)) {
        set_last_error(err_access_denied);  // a commit of this pair by a program still running
        return 1;
    }

    Record r;
    r.pid = static_cast<uint32_t>(::getpid());
    for (std::size_t i = 0; i < record_files; ++i)
        r.files.push_back({host_base(host[i]), scratch_name(), bytes[i].size, checksum(bytes[i])});
    const std::vector<uint8_t> text = record_bytes(r);
    Scratch rec;
    if (!scratch_write(first, {text.data(), text.size()}, rec, Placing::forced, host_base(record))) return 1;
    sync_directory(dir);

    Scratch s[record_files];
    // Removes what this commit made (the record last) and gives the failure's result.
    auto abandon = [&](int failed) {
        int error = last_error();
        for (Scratch& one : s) scratch_discard(one);
        scratch_discard(rec);
        set_last_error(error);
        return failed;
    };
    for (std::size_t i = 0; i < record_files; ++i) {
        if (!scratch_write(*targets[i], bytes[i], s[i], Placing::forced, r.files[i].scratch))
            return abandon(static_cast<int>(i + 1));
        if (s[i].target_host != host[i]) {
            set_last_error(err_access_denied);  // the name changed meanwhile
            return abandon(static_cast<int>(i + 1));
        }
    }
    // What the first target holds now, put back should the second replace fail.
    std::vector<uint8_t> old_first;
    const bool first_existed = s[0].target_exists;
    const bool first_read = !first_existed || host_read(host[0], old_first);
    for (std::size_t i = 0; i < record_files; ++i) {
        if (scratch_put_in_place(s[i])) {
            s[i].host.clear();
            continue;
        }
        if (i == 1) {
            int error = last_error();
            bool back = first_read && (first_existed ? file_rewrite(first, {old_first.data(), old_first.size()})
                                                     : file_delete(first) == 0);
            set_last_error(error);
            // The record and the second scratch file stay: the next recovery finishes the pair new.
            if (!back) return 2;
        }
        return abandon(static_cast<int>(i + 1));
    }
    // Should the record's removal fail, the next recovery finds the commit done and removes it.
    if (!fault_call()) {
        CacheMark mark = cache_mark(dir);
        if (::unlink(record.c_str()) == 0) cache_changed(dir, mark, host_base(record), "");
    }
    rec.host.clear();
    return 0;
}

bool commit_recover(const std::string& first) {
    auto host = target_host(first, false);
    return host && recover_commit(record_path(*host));
}

}  // namespace platform
