// The DOS calls on names: open, create, delete, rename, replace, exists, attributes, make and
// remove directory, and the scratch files of whole-file rewrites.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/dos_file.h"
#include "platform/detail/files.h"
#include "platform/detail/hooks.h"

namespace platform {

using namespace detail;

namespace {

int ok(int result) {
    set_last_error(0);
    return result;
}

int fail(int code) {
    set_last_error(code);
    return -1;
}

// What a call on one name does when the name is a DOS device.
enum class OnDevice { none, open, refuse, one, zero };

struct NameCall {
    ResolveFor how;
    OnDevice device = OnDevice::refuse;
    bool fails_as_create = false;  // the fault plan's failing creates apply
    bool refuses_root = false;     // the drive root itself is refused (access denied)
};

// The course every call on one name shares: the call counted for the fault plan, the path parsed,
// a device name answered, the drive gated, then the name resolved and the host step run. A step
// gives the call's result, or nothing when a critical error was answered "retry": the call is then
// repeated from the resolution.
template <class Step>
int on_name(const std::string& dos_path, const NameCall& call, Step step) {
    if (fault_call()) return -1;
    if (call.fails_as_create && fault_plan().fail_create) return fail(err_access_denied);
    DosPath p;
    if (!parse_path(dos_path, p)) return -1;
    if (call.device != OnDevice::none && is_device_name(dos_path)) {
        switch (call.device) {
        case OnDevice::open: return handle_for_device(dos_path);
        case OnDevice::one: return ok(1);
        case OnDevice::zero: return ok(0);
        default: return fail(err_access_denied);
        }
    }
    if (call.refuses_root && p.parts.empty()) return fail(err_access_denied);
    // What this call saw on the way serves only this call, and not its repetition.
    const SeenForCall seen_for_call;
    if (!drive_gate(p.drive, call.how.writing, directory_seen(p))) return -1;
    for (;;) {
        auto host = resolve_parsed(p, call.how);
        if (!host) return -1;
        std::optional<int> result = step(p, *host);
        found_forget();
        seen_forget();
        if (result) return *result;
    }
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Applies a rename to the caches of the directories involved.
void note_move(const std::string& from, const std::string& to, CacheMark mark_from, CacheMark mark_to,
               bool target_existed) {
    std::string df = host_parent(from), dt = host_parent(to);
    std::string added = target_existed ? "" : host_base(to);
    if (df == dt) {
        cache_changed(df, mark_from, host_base(from), added);
    } else {
        cache_changed(df, mark_from, host_base(from), "");
        cache_changed(dt, mark_to, "", added);
    }
}

// The cache marks of the directories of a rename's two names (one look when they share one).
std::pair<CacheMark, CacheMark> cache_marks(const std::string& from, const std::string& to) {
    const CacheMark mf = cache_mark(host_parent(from));
    return {mf, host_parent(from) == host_parent(to) ? mf : cache_mark(host_parent(to))};
}

// Only plain files are opened: a FIFO would wait for its other end (or give ENXIO, which would
// read as a drive that is not ready), a device node has its own effects. A missing name is fine.
// (just_resolved: host is the path this call's resolution has just found.)
bool plain_or_missing(const std::string& host, struct stat& st, bool& exists, bool just_resolved = false) {
    exists = (just_resolved ? lstat_found(host, st) : ::lstat(host.c_str(), &st)) == 0;
    return !exists || S_ISREG(st.st_mode);
}

bool read_only(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & 0222); }

// The target of a replace or rewrite: a plain file that may be written, or no file yet. A read-only
// file is refused as DOS refuses to write it, also where the host would let root do it.
bool replaceable(const std::string& host, struct stat& st, bool& exists) {
    if (!plain_or_missing(host, st, exists) || (exists && read_only(st))) {
        set_last_error(err_access_denied);
        return false;
    }
    return true;
}

// Gives a replacement the permission bits of the file it replaces (and its owner and group when
// running as root), so a rename over the old name loses neither.
void take_over_mode(int fd, const struct stat& target) {
    if (::geteuid() == 0) (void)::fchown(fd, target.st_uid, target.st_gid);
    (void)::fchmod(fd, target.st_mode & 07777);
}

// Renames from over to (resolved host paths of one drive), with force making the directory entry
// durable. Nothing when a critical error asks for a retry.
std::optional<int> rename_over(char drive, const std::string& from, const std::string& to, bool to_existed,
                               bool force = true) {
    auto [mf, mt] = cache_marks(from, to);
    const int locked = lock_before_naming(from, to);
    if (no_eintr([&] { return ::rename(from.c_str(), to.c_str()); }) != 0) {
        const int err = errno;
        lock_after_naming(locked, to, false);
        if (host_failure(drive, err, err_path_not_found)) return std::nullopt;
        return -1;
    }
    lock_after_naming(locked, to, true);
    if (force) sync_directory(host_parent(to));
    note_move(from, to, mf, mt, to_existed);
    return ok(0);
}

// Renames from to a name no file has (resolved host paths of one drive); the name is never taken
// over should a file get it meanwhile. Nothing when a critical error asks for a retry.
std::optional<int> rename_new(char drive, const std::string& from, const std::string& to) {
    auto [mf, mt] = cache_marks(from, to);
    const int locked = lock_before_naming(from, to);
    int r = no_eintr([&] { return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE); });
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) r = no_eintr([&] { return ::rename(from.c_str(), to.c_str()); });
    lock_after_naming(locked, to, r == 0);
    if (r != 0) {
        int err = errno;
        if (err == EEXIST) return fail(err_access_denied);
        if (host_failure(drive, err, err_path_not_found)) return std::nullopt;
        return -1;
    }
    note_move(from, to, mf, mt, false);
    return ok(0);
}

int create_file(const std::string& dos_path, uint8_t attributes, bool exclusive) {
    NameCall call;
    call.how.mode = Resolve::create;
    call.how.writing = true;
    if (exclusive) call.how.refused_last = err_file_exists;  // the name is taken, by a link
    call.device = OnDevice::open;
    call.fails_as_create = true;
    return on_name(dos_path, call, [&](const DosPath& p, const std::string& host) -> std::optional<int> {
        int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC);
        mode_t mode = (attributes & attr_read_only) ? 0444 : 0666;
        struct stat before;
        bool existed = lstat_found(host, before) == 0;
        // A FIFO, socket or device node is not opened at all; a read-only file is not truncated.
        // (A directory is left to the open, which refuses it.)
        if (existed && !S_ISDIR(before.st_mode) && (!S_ISREG(before.st_mode) || read_only(before)))
            return fail(exclusive ? err_file_exists : err_access_denied);
        CacheMark mark = cache_mark(host_parent(host));
        int fd = no_eintr([&] { return ::open(host.c_str(), flags, mode); });
        if (fd < 0) {
            int err = errno;
            if (err == EEXIST && exclusive) return fail(err_file_exists);
            if (host_failure(p.drive, err, err_path_not_found)) return std::nullopt;
            return -1;
        }
        int handle = handle_for_file(fd, flags, p.drive, true, false);
        // A file this call made and could not hand out is not left behind.
        if (handle < 0 && !existed) no_eintr([&] { return ::unlink(host.c_str()); });
        if (handle >= 0 && !existed) lock_created(host);
        if (!existed) cache_changed(host_parent(host), mark, "", handle < 0 ? "" : host_base(host));
        return handle;
    });
}

}  // namespace

int file_open(const std::string& dos_path, int access) {
    access &= 7;  // the sharing bits of the access byte are not used
    bool writing = access != open_read;
    NameCall call;
    call.how.writing = writing;
    call.device = OnDevice::open;
    if (access != open_read && access != open_write && access != open_read_write) {
        if (fault_call()) return -1;
        return fail(err_invalid_function);
    }
    return on_name(dos_path, call, [&](const DosPath& p, const std::string& host) -> std::optional<int> {
        struct stat st;
        bool exists = false;
        if (!plain_or_missing(host, st, exists, true) && !S_ISDIR(st.st_mode)) return fail(err_access_denied);
        int flags = (access == open_read ? O_RDONLY : access == open_write ? O_WRONLY : O_RDWR) | O_CLOEXEC |
                    O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
        int fd = no_eintr([&] { return ::open(host.c_str(), flags); });
        if (fd < 0) {
            if (host_failure(p.drive, errno)) return std::nullopt;
            return -1;
        }
        return handle_for_file(fd, flags, p.drive, writing, writing);
    });
}

int file_create(const std::string& dos_path, uint8_t attributes) { return create_file(dos_path, attributes, false); }

int file_create_new(const std::string& dos_path, uint8_t attributes) {
    return create_file(dos_path, attributes, true);
}

int file_delete(const std::string& dos_path) {
    NameCall call;
    call.how.writing = true;
    call.how.follow_last = false;
    return on_name(dos_path, call, [&](const DosPath& p, const std::string& host) -> std::optional<int> {
        struct stat st;
        if (lstat_found(host, st) == 0 && S_ISDIR(st.st_mode)) return fail(err_access_denied);
        CacheMark mark = cache_mark(host_parent(host));
        if (no_eintr([&] { return ::unlink(host.c_str()); }) != 0) {
            if (host_failure(p.drive, errno)) return std::nullopt;
            return -1;
        }
        cache_changed(host_parent(host), mark, host_base(host), "");
        return ok(0);
    });
}

namespace {

// Resolves both names of a rename on one drive; false with last_error set. The source is the
// entry itself (a link is moved, not what it names); a replace's target is the file it names.
bool rename_names(const std::string& from, const std::string& to, bool follow_target, std::string& host_from,
                  std::string& host_to, char& drive) {
    if (fault_plan().fail_rename) {
        set_last_error(err_access_denied);
        return false;
    }
    DosPath pf, pt;
    if (!parse_path(from, pf) || !parse_path(to, pt)) return false;
    if (is_device_name(from) || is_device_name(to)) {
        set_last_error(err_access_denied);
        return false;
    }
    if (pf.drive != pt.drive) {
        set_last_error(err_not_same_device);
        return false;
    }
    drive = pf.drive;
    if (!drive_gate(drive, true)) return false;
    ResolveFor source;
    source.writing = true;
    source.follow_last = false;
    auto f = resolve_parsed(pf, source);
    if (!f) return false;
    ResolveFor target;
    target.mode = Resolve::create;
    target.writing = true;
    target.follow_last = follow_target;
    target.missing_is_path = true;
    auto t = resolve_parsed(pt, target);
    if (!t) return false;
    host_from = *f;
    host_to = *t;
    return true;
}

}  // namespace

int file_rename(const std::string& from, const std::string& to) {
    if (fault_call()) return -1;
    for (;;) {
        std::string hf, ht;
        char drive = 0;
        if (!rename_names(from, to, false, hf, ht, drive)) return -1;
        struct stat st;
        if (::lstat(ht.c_str(), &st) == 0) {
            if (same_file(hf, ht)) return ok(0);  // the same file under another spelling
            return fail(err_access_denied);
        }
        // A directory moved elsewhere takes the paths resolved through it along.
        const bool directory = ::lstat(hf.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (std::optional<int> r = rename_new(drive, hf, ht)) {
            if (directory && *r == 0) files_operation_end();
            return *r;
        }
    }
}

int file_replace(const std::string& from, const std::string& to) {
    if (fault_call()) return -1;
    for (;;) {
        std::string hf, ht;
        char drive = 0;
        if (!rename_names(from, to, true, hf, ht, drive)) return -1;
        struct stat st;
        if (::lstat(hf.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(err_access_denied);
        if (same_file(hf, ht)) return ok(0);
        struct stat target;
        bool target_existed = false;
        if (!replaceable(ht, target, target_existed)) return -1;
        // The new contents reach the disk, with the old file's permissions, before the name
        // points at them.
        int fd = no_eintr([&] { return ::open(hf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); });
        if (fd >= 0) {
            if (target_existed) take_over_mode(fd, target);
            no_eintr([&] { return ::fsync(fd); });
            ::close(fd);
        }
        if (std::optional<int> r = rename_over(drive, hf, ht, target_existed)) return *r;
    }
}

int files_commit(const std::vector<std::string>& dos_paths) {
    if (fault_call()) return -1;
    if (fault_plan().fail_commit) return fail(err_general_failure);
    struct Named {
        char drive;
        std::string host;
    };
    std::vector<Named> files;
    int failure = 0;
    for (const std::string& dos_path : dos_paths) {
        DosPath p;
        if (is_device_name(dos_path)) continue;
        if (!parse_path(dos_path, p) || !drive_gate(p.drive, true)) {
            failure = last_error();
            continue;
        }
        auto host = resolve_parsed(p, Resolve::existing);
        if (!host) failure = last_error();
        else files.push_back({p.drive, *host});
    }
    // Opens a file of the batch for forcing (a critical error answered "retry" tries again).
    auto open_file = [&](const Named& f) {
        for (;;) {
            int fd = no_eintr([&] { return ::open(f.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW); });
            if (fd >= 0 || !host_failure(f.drive, errno)) return fd;
        }
    };
    // Every file's writing is started first, so the disk takes them together; then each is waited for.
    for (const Named& f : files) {
        int fd = open_file(f);
        if (fd < 0) continue;
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
    std::vector<std::string> directories;
    for (const Named& f : files) {
        int fd = open_file(f);
        bool forced = fd >= 0;
        while (forced && no_eintr([&] { return ::fsync(fd); }) != 0 && errno != EINVAL) {
            if (!host_failure(f.drive, errno)) forced = false;
        }
        if (fd >= 0) ::close(fd);
        if (!forced) failure = last_error();
        const std::string dir = host_parent(f.host);
        if (std::find(directories.begin(), directories.end(), dir) == directories.end()) directories.push_back(dir);
    }
    for (const std::string& dir : directories) sync_directory(dir);
    return failure ? fail(failure) : ok(0);
}

bool file_exists(const std::string& dos_path) {
    NameCall call;
    call.device = OnDevice::one;
    return on_name(dos_path, call, [&](const DosPath&, const std::string& host) -> std::optional<int> {
        struct stat st;
        if (::stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return fail(err_file_not_found);
        return ok(1);
    }) == 1;
}

int file_attributes(const std::string& dos_path) {
    NameCall call;
    call.device = OnDevice::zero;
    return on_name(dos_path, call, [&](const DosPath&, const std::string& host) -> std::optional<int> {
        // The lookup's own lstat serves unless the name is a link, which is followed.
        struct stat st;
        if (lstat_found(host, st) != 0 || (S_ISLNK(st.st_mode) && ::stat(host.c_str(), &st) != 0))
            return fail(err_file_not_found);
        int attr = S_ISDIR(st.st_mode) ? attr_directory : attr_archive;
        if (!(st.st_mode & 0222)) attr |= attr_read_only;
        return ok(attr);
    });
}

int make_directory(const std::string& dos_path) {
    NameCall call;
    call.how.mode = Resolve::create;
    call.how.writing = true;
    call.how.missing_is_path = true;
    call.refuses_root = true;
    return on_name(dos_path, call, [&](const DosPath& p, const std::string& host) -> std::optional<int> {
        CacheMark mark = cache_mark(host_parent(host));
        if (no_eintr([&] { return ::mkdir(host.c_str(), 0777); }) != 0) {
            int err = errno;
            if (err == EEXIST) return fail(err_access_denied);
            if (host_failure(p.drive, err, err_path_not_found)) return std::nullopt;
            return -1;
        }
        cache_changed(host_parent(host), mark, "", host_base(host));
        cache_directory_made(host);
        return ok(0);
    });
}

int remove_directory(const std::string& dos_path) {
    NameCall call;
    call.how.writing = true;
    call.how.follow_last = false;
    call.how.missing_is_path = true;
    call.device = OnDevice::none;
    call.refuses_root = true;
    return on_name(dos_path, call, [&](const DosPath& p, const std::string& host) -> std::optional<int> {
        std::string cwd = *drive_entry(p.drive).host;
        for (const auto& part : drive_entry(p.drive).cwd) cwd = host_join(cwd, part);
        if (same_file(cwd, host)) return fail(err_current_directory);
        CacheMark mark = cache_mark(host_parent(host));
        if (no_eintr([&] { return ::rmdir(host.c_str()); }) != 0) {
            int err = errno;
            if (err == ENOTDIR || err == ENOENT) return fail(err_path_not_found);
            if (host_failure(p.drive, err, err_path_not_found)) return std::nullopt;
            return -1;
        }
        cache_changed(host_parent(host), mark, host_base(host), "");
        files_operation_end();  // a directory resolved before is gone
        return ok(0);
    });
}

namespace detail {

void sync_directory(const std::string& dir) {
    int fd = no_eintr([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return;
    no_eintr([&] { return ::fsync(fd); });
    ::close(fd);
}

bool is_scratch_name(const std::string& host_name) { return ascii_lower(host_name).rfind(scratch_prefix, 0) == 0; }

std::string scratch_name() {
    static unsigned serial = 0;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char name[64];
    std::snprintf(name, sizeof name, "%s%d-%u-%ld", scratch_prefix, static_cast<int>(::getpid()), serial++,
                  static_cast<long>(now.tv_nsec));
    return name;
}

bool scratch_open(const std::string& target, Scratch& out, const std::string& chosen) {
    out = Scratch{};
    NameCall call;
    call.how.mode = Resolve::create;
    call.how.writing = true;
    call.fails_as_create = true;
    int handle = on_name(target, call, [&](const DosPath& p, const std::string& host) -> std::optional<int> {
        struct stat st;
        bool exists = false;
        if (!replaceable(host, st, exists)) return -1;
        const std::string dir = host_parent(host);
        scratch_sweep(dir);
        CacheMark mark = cache_mark(dir);
        // A dot-name: DOS searches never show it and no DOS path reaches it (the resolution
        // refuses the form); O_EXCL keeps it from ever being a file that exists. A name chosen by
        // the caller gets no second try.
        for (int attempt = 0; attempt < (chosen.empty() ? 100 : 1); ++attempt) {
            const std::string name = chosen.empty() ? scratch_name() : chosen;
            std::string scratch = host_join(dir, name);
            const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
            int fd = no_eintr([&] { return ::open(scratch.c_str(), flags, 0666); });
            if (fd < 0) {
                if (errno == EEXIST) continue;
                if (host_failure(p.drive, errno, err_path_not_found)) return std::nullopt;
                return -1;
            }
            if (exists) take_over_mode(fd, st);
            int h = handle_for_file(fd, flags, p.drive, true, false);
            if (h < 0) {
                no_eintr([&] { return ::unlink(scratch.c_str()); });
                cache_invalidate(dir);
                return -1;
            }
            cache_changed(dir, mark, "", name);
            out.host = scratch;
            out.target_host = host;
            out.drive = p.drive;
            out.target_exists = exists;
            return h;
        }
        return fail(err_access_denied);
    });
    out.handle = handle;
    return handle >= 0;
}

bool scratch_put_in_place(const Scratch& s, Placing how) {
    const bool only_new = how == Placing::only_new;
    if (fault_call()) return false;
    if (fault_plan().fail_rename) {
        set_last_error(err_access_denied);
        return false;
    }
    for (;;) {
        if (!drive_gate(s.drive, true)) return false;
        struct stat st;
        bool exists = false;
        if (!replaceable(s.target_host, st, exists)) return false;
        if (only_new && exists) {
            set_last_error(err_access_denied);
            return false;
        }
        std::optional<int> r = only_new ? rename_new(s.drive, s.host, s.target_host)
                                        : rename_over(s.drive, s.host, s.target_host, exists, how == Placing::forced);
        if (r) return *r == 0;
    }
}

bool handle_is_host_file(int handle, const std::string& host_path) {
    struct stat st;
    return ::stat(host_path.c_str(), &st) == 0 && handle_is_file(handle, st.st_dev, st.st_ino);
}

void scratch_discard(Scratch& s) {
    if (s.handle >= 0) static_cast<void>(file_close(s.handle));  // the file goes next
    s.handle = -1;
    if (s.host.empty()) return;
    CacheMark mark = cache_mark(host_parent(s.host));
    if (no_eintr([&] { return ::unlink(s.host.c_str()); }) == 0)
        cache_changed(host_parent(s.host), mark, host_base(s.host), "");
    s.host.clear();
}

}  // namespace detail

}  // namespace platform
