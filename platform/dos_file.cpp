// DOS file handles on host file descriptors, and the name operations.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "platform/dos_find.h"
#include "platform/detail/files.h"
#include "platform/printer.h"
#include "platform/video.h"

namespace platform {

using namespace detail;

namespace {

// Gives programs numbered DOS handles over host descriptors, and works on files and directories by
// DOS path. A path call typically counts itself in the fault plan, parses the path, sorts out
// device names, passes the drive gate and resolves a host path, then repeats the host call while
// the critical-error hook answers retry. Open and create enter their descriptors in one handle
// table, where the handle calls look them up. Calls that change a directory's names mark its cache
// before the change and report the change afterwards.
enum class Kind { file, nul, printer, console };

// One open handle. For a device, fd stays -1 and drive stays 0, so kind has to be tested before
// either is used. The table entry owns the descriptor until file_close or handles_reset closes it.
struct Handle {
    Kind kind = Kind::file;
    int fd = -1;
    char drive = 0;
    bool writable = false;
};

// DOS keeps handles 0 to 4 for the standard devices, so table slot 0 is handle 5 and the last of
// 250 slots is handle 254.
constexpr int first_handle = 5;
constexpr std::size_t max_handles = 250;
std::vector<std::optional<Handle>> g_handles;

// Takes over the descriptor and puts it in the lowest free slot: with 5 and 7 open and 6 closed,
// the next handle is 6. When the table is full the descriptor is closed here, so the caller must
// not use it again.
int add_handle(const Handle& h) {
    for (std::size_t i = 0; i < g_handles.size(); ++i) {
        if (!g_handles[i]) {
            g_handles[i] = h;
            return first_handle + static_cast<int>(i);
        }
    }
    if (g_handles.size() >= max_handles) {
        if (h.fd >= 0) ::close(h.fd);
        set_last_error(err_too_many_open_files);
        return -1;
    }
    // Growing the vector can move its entries, so a pointer from get_handle must not be kept
    // across an open or create.
    g_handles.push_back(h);
    return first_handle + static_cast<int>(g_handles.size() - 1);
}

Handle* get_handle(int handle) {
    // Handle 7 becomes index 2. A handle below 5 wraps to a huge index in this cast, and the test
    // against first_handle refuses it.
    std::size_t i = static_cast<std::size_t>(handle - first_handle);
    if (handle < first_handle || i >= g_handles.size() || !g_handles[i]) {
        set_last_error(err_invalid_handle);
        return nullptr;
    }
    return &*g_handles[i];
}

// Clears the last error in the same expression that returns the result, so a success leaves no
// code from an earlier failure.
int ok(int result) {
    set_last_error(0);
    return result;
}

long ok_long(long result) {
    set_last_error(0);
    return result;
}

// Devices never become files: NUL, AUX and COM1-4 discard what is written and read nothing,
// PRN and LPT1-3 go to the printer, CON writes to the screen.
int open_device(const std::string& dos_path) {
    // Only the part after the last separator names the device, so C:\DIR\PRN gives PRN. The prefix
    // tests below rely on the callers having asked is_device_name first; a name that matches none
    // of them gets the nul kind.
    std::size_t start = dos_path.find_last_of("\\/:");
    std::string name = dos_upper(start == std::string::npos ? dos_path : dos_path.substr(start + 1));
    Handle h;
    h.writable = true;
    if (name.rfind("PRN", 0) == 0 || name.rfind("LPT", 0) == 0)
        h.kind = Kind::printer;
    else if (name.rfind("CON", 0) == 0)
        h.kind = Kind::console;
    else
        h.kind = Kind::nul;
    return ok(add_handle(h));
}

// The fault plan's not-ready and write-protect drives also stop calls on open handles.
bool handle_gate(char drive, bool writing) {
    // Readiness is asked about before write protection, and a retry tests both again. The host
    // directory is not looked at, unlike in drive_gate, because an open descriptor does not depend
    // on its path.
    for (;;) {
        if (fault_not_ready(drive)) {
            if (ask_critical(drive, CriticalError::drive_not_ready) == CriticalAnswer::retry) continue;
        } else if (writing && fault_write_protected(drive)) {
            if (ask_critical(drive, CriticalError::write_protect) == CriticalAnswer::retry) continue;
        } else {
            return true;
        }
        set_last_error(err_fail_on_int24);
        return false;
    }
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // Device and inode together identify a file, whatever its spelling. stat follows links, so a
    // link and its target count as the same file; a name that cannot be examined matches nothing.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Without a slash rfind gives npos, and npos + 1 is 0, so the whole string is returned.
std::string host_base(const std::string& host_path) { return host_path.substr(host_path.rfind('/') + 1); }

bool host_entry_exists(const std::string& host_path) {
    struct stat st;
    // lstat looks at the entry itself, so a dangling link still counts as a name in use.
    return ::lstat(host_path.c_str(), &st) == 0;
}

// Applies a rename to the caches of the directories involved.
void note_move(const std::string& from, const std::string& to, CacheMark mark_from, CacheMark mark_to,
               bool target_existed) {
    std::string df = host_parent(from), dt = host_parent(to);
    // A replaced target was already listed under its name, so no name is added for it.
    std::string added = target_existed ? "" : host_base(to);
    if (df == dt) {
        // Within one directory both names go into a single report, since one mark covers the whole
        // change.
        cache_changed(df, mark_from, host_base(from), added);
    } else {
        cache_changed(df, mark_from, host_base(from), "");
        cache_changed(dt, mark_to, "", added);
    }
}

// Forces a directory's entries to disk, so that a finished rename can outlast a crash. Failures
// are ignored: the rename has already taken place and the caller could not undo it here.
void sync_directory(const std::string& dir) {
    int fd = no_eintr([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return;
    no_eintr([&] { return ::fsync(fd); });
    ::close(fd);
}

// Makes a handle of a descriptor opened with O_NONBLOCK. Only plain files: a FIFO or a device node
// at the name (C: is the host root) is refused. With refuse_read_only, a file with the read-only
// attribute (no write bit here) is refused, as DOS does, also where the host would let root write
// it; a create has checked that before it opened, and its new file may be read-only.
int file_handle(int fd, char drive, bool writable, bool refuse_read_only) {
    struct stat st;
    // The test is made on the open descriptor, so it concerns the very file that was opened, even
    // if the name has changed since. For the write bits, 0644 & 0222 is 0200 and passes, while
    // 0444 & 0222 is 0.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (refuse_read_only && !(st.st_mode & 0222))) {
        ::close(fd);
        set_last_error(err_access_denied);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Handle h;
    h.fd = fd;
    h.drive = drive;
    h.writable = writable;
    return ok(add_handle(h));
}

// Serves both creates. With exclusive an existing name is an error; without it an existing file is
// cut to zero length.
int create_file(const std::string& dos_path, uint8_t attributes, bool exclusive) {
    if (fault_call()) return -1;
    if (fault_plan().fail_create) {
        set_last_error(err_access_denied);
        return -1;
    }
    DosPath p;
    if (!parse_path(dos_path, p)) return -1;
    // Devices are taken out after parsing but before the gate, so a bad path still fails while a
    // device needs no ready drive.
    if (is_device_name(dos_path)) return open_device(dos_path);
    if (!drive_gate(p.drive, true)) return -1;
    for (;;) {
        auto host = resolve_parsed(p, Resolve::create);
        if (!host) return -1;
        // Never follow a symbolic link planted at the name being created; never wait on a FIFO.
        int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC);
        // The mode governs later opens, so the descriptor of a new 0444 file can still be written
        // until it is closed.
        mode_t mode = (attributes & attr_read_only) ? 0444 : 0666;
        struct stat before;
        // This has to be found out before the open, after which the name exists either way. It
        // also decides below whether the cache gains a name.
        bool existed = ::lstat(host->c_str(), &before) == 0;
        // A FIFO, socket or device node is not opened at all; a read-only file is not truncated,
        // as DOS refuses it, also where the host would let root do it.
        if (existed && ((!S_ISREG(before.st_mode) && !S_ISLNK(before.st_mode) && !S_ISDIR(before.st_mode)) ||
                        (S_ISREG(before.st_mode) && !(before.st_mode & 0222)))) {
            set_last_error(exclusive ? err_file_exists : err_access_denied);
            return -1;
        }
        CacheMark mark = cache_mark(host_parent(*host));
        int fd = no_eintr([&] { return ::open(host->c_str(), flags, mode); });
        if (fd < 0) {
            int err = errno;
            if (err == EEXIST && exclusive) {
                set_last_error(err_file_exists);
                return -1;
            }
            if (host_failure(p.drive, err, err_path_not_found)) continue;
            return -1;
        }
        if (!existed) cache_changed(host_parent(*host), mark, "", host_base(*host));
        return file_handle(fd, p.drive, true, false);
    }
}

}  // namespace

int file_open(const std::string& dos_path, int access) {
    if (fault_call()) return -1;
    // For example, 42h has a sharing mode of 4 and an access of 2, and becomes 2.
    access &= 7;  // the sharing bits of the access byte are not used
    if (access != open_read && access != open_write && access != open_read_write) {
        set_last_error(err_invalid_function);
        return -1;
    }
    DosPath p;
    if (!parse_path(dos_path, p)) return -1;
    if (is_device_name(dos_path)) return open_device(dos_path);
    bool writing = access != open_read;
    if (!drive_gate(p.drive, writing)) return -1;
    for (;;) {
        // The path is resolved again on each retry, since the directory may differ once the hook
        // has answered.
        auto host = resolve_parsed(p, Resolve::existing);
        if (!host) return -1;
        // O_NONBLOCK keeps the open from waiting on a FIFO; file_handle refuses such a file and
        // clears the flag for a plain one.
        int flags = (access == open_read ? O_RDONLY : access == open_write ? O_WRONLY : O_RDWR) | O_CLOEXEC |
                    O_NOCTTY | O_NONBLOCK;
        int fd = no_eintr([&] { return ::open(host->c_str(), flags); });
        if (fd < 0) {
            if (host_failure(p.drive, errno)) continue;
            return -1;
        }
        return file_handle(fd, p.drive, writing, writing);
    }
}

int file_create(const std::string& dos_path, uint8_t attributes) { return create_file(dos_path, attributes, false); }

int file_create_new(const std::string& dos_path, uint8_t attributes) {
    return create_file(dos_path, attributes, true);
}

long file_read(int handle, void* buffer, std::size_t n) {
    if (fault_call()) return -1;
    Handle* h = get_handle(handle);
    if (!h) return -1;
    // Devices read as if at end of file: 0 bytes and no error.
    if (h->kind != Kind::file) return ok_long(0);
    if (!handle_gate(h->drive, false)) return -1;
    // Caps the request so that the count read fits the long that is returned.
    n = std::min(n, static_cast<std::size_t>(std::numeric_limits<long>::max()));
    for (;;) {
        ssize_t r = no_eintr([&] { return ::read(h->fd, buffer, n); });
        if (r >= 0) return ok_long(static_cast<long>(r));
        if (!host_failure(h->drive, errno)) return -1;
    }
}

// Returns the number of bytes taken, which may be below n without an error, so callers have to
// compare the two. Devices are dealt with first, as they have neither a descriptor nor a drive to
// check.
long file_write(int handle, const void* buffer, std::size_t n) {
    if (fault_call()) return -1;
    Handle* h = get_handle(handle);
    if (!h) return -1;
    switch (h->kind) {
    case Kind::nul: return ok_long(static_cast<long>(n));
    case Kind::console:
        console_write(std::string(static_cast<const char*>(buffer), n));
        return ok_long(static_cast<long>(n));
    case Kind::printer: {
        long r = printer_write(buffer, n);
        if (r < 0) set_last_error(err_general_failure);
        return r < 0 ? -1 : ok_long(r);
    }
    case Kind::file: break;
    }
    if (!h->writable) {
        set_last_error(err_access_denied);
        return -1;
    }
    if (!handle_gate(h->drive, true)) return -1;
    if (n == 0) {
        // A write of 0 bytes sets the file's length to the current position.
        for (;;) {
            off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
            // After a seek to 100 in a file of 300 bytes this cuts it to 100; from a position past
            // the end it extends the file with zero bytes.
            if (pos >= 0 && no_eintr([&] { return ::ftruncate(h->fd, pos); }) == 0) return ok_long(0);
            if (!host_failure(h->drive, errno)) return -1;
        }
    }
    // With n = 512 and an allowance of 100, 100 bytes are written and 100 is returned with last
    // error 0. An allowance of 0 skips the loop and returns 0.
    std::size_t allowed = fault_write_allowance(n);
    const char* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    // The host may take part of the data at a time, so writing goes on from p + done until the
    // allowance is used up.
    while (done < allowed) {
        ssize_t w = no_eintr([&] { return ::write(h->fd, p + done, allowed - done); });
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        // A write that takes nothing is treated as a full disk; going round again could loop
        // forever.
        int err = w == 0 ? ENOSPC : errno;
        // A full disk gives a short count, not an error, as DOS does.
        if (err == ENOSPC || err == EFBIG || err == EDQUOT) break;
        // Bytes already written must be reported, so a later error ends the call with a short
        // count. The hook is asked only when nothing was written.
        if (done > 0) break;
        if (host_failure(h->drive, err)) continue;
        return -1;
    }
    // The plan is charged with the bytes that reached the file, not with those requested.
    fault_bytes_written(done);
    return ok_long(static_cast<long>(done));
}

long file_seek(int handle, long offset, int from) {
    if (fault_call()) return -1;
    Handle* h = get_handle(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return ok_long(0);
    // An unknown origin becomes -1, which none of the host's three constants is, and is refused
    // below.
    int whence = from == seek_set ? SEEK_SET : from == seek_cur ? SEEK_CUR : from == seek_end ? SEEK_END : -1;
    if (whence < 0) {
        set_last_error(err_invalid_function);
        return -1;
    }
    // A position past the end is allowed. One before the start fails with EINVAL, which becomes
    // err_invalid_function. The result is the new position from the start, so an offset of 0 from
    // the current position just reports it.
    off_t r = ::lseek(h->fd, offset, whence);
    if (r < 0) {
        set_last_error(errno_to_dos(errno));
        return -1;
    }
    return ok_long(static_cast<long>(r));
}

long file_length(int handle) {
    if (fault_call()) return -1;
    Handle* h = get_handle(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return ok_long(0);
    struct stat st;
    // Asking for the status leaves the file position alone, which seeking to the end would not.
    if (::fstat(h->fd, &st) != 0) {
        set_last_error(errno_to_dos(errno));
        return -1;
    }
    return ok_long(static_cast<long>(st.st_size));
}

int file_close(int handle) {
    // A planned fault is only remembered here, so the handle and its descriptor are released even
    // when the call is to fail.
    bool fail = fault_call();
    Handle* h = get_handle(handle);
    if (!h) return -1;
    // The descriptor is copied out first, because resetting the slot destroys what h points to.
    // The number is free again even if the host's close reports an error.
    int fd = h->fd;
    g_handles[static_cast<std::size_t>(handle - first_handle)].reset();
    // close() is not repeated on EINTR: the descriptor is released either way.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        set_last_error(errno_to_dos(errno));
        return -1;
    }
    if (fail) return -1;
    return ok(0);
}

int file_commit(int handle) {
    if (fault_call()) return -1;
    Handle* h = get_handle(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return ok(0);
    if (!handle_gate(h->drive, true)) return -1;
    for (;;) {
        // fsync gives EINVAL for files that do not support syncing; nothing more can be done for
        // those, so it counts as success.
        if (no_eintr([&] { return ::fsync(h->fd); }) == 0 || errno == EINVAL) return ok(0);
        if (!host_failure(h->drive, errno)) return -1;
    }
}

int file_get_time(int handle, uint16_t& date, uint16_t& time) {
    if (fault_call()) return -1;
    Handle* h = get_handle(handle);
    if (!h) return -1;
    long long t = 0;
    if (h->kind == Kind::file) {
        struct stat st;
        if (::fstat(h->fd, &st) != 0) {
            set_last_error(errno_to_dos(errno));
            return -1;
        }
        t = st.st_mtim.tv_sec;
    } else {
        // A device has no stored time, so it reports the current one.
        t = static_cast<long long>(::time(nullptr));
    }
    date = pack_dos_date(t);
    time = pack_dos_time(t);
    return ok(0);
}

int file_set_time(int handle, uint16_t date, uint16_t time) {
    if (fault_call()) return -1;
    Handle* h = get_handle(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return ok(0);
    if (!handle_gate(h->drive, true)) return -1;
    struct timespec ts[2];
    ts[0].tv_sec = static_cast<time_t>(unpack_dos_time(date, time));
    ts[0].tv_nsec = 0;
    // The access time is set to the same moment as the modification time, in whole seconds.
    ts[1] = ts[0];
    for (;;) {
        if (::futimens(h->fd, ts) == 0) return ok(0);
        if (!host_failure(h->drive, errno)) return -1;
    }
}

int file_delete(const std::string& dos_path) {
    if (fault_call()) return -1;
    DosPath p;
    if (!parse_path(dos_path, p)) return -1;
    if (is_device_name(dos_path)) {
        set_last_error(err_access_denied);
        return -1;
    }
    if (!drive_gate(p.drive, true)) return -1;
    for (;;) {
        auto host = resolve_parsed(p, Resolve::existing);
        if (!host) return -1;
        struct stat st;
        // Directories are refused here, before unlink is tried; remove_directory is the call for
        // them.
        if (::lstat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            set_last_error(err_access_denied);
            return -1;
        }
        // The mark has to come before the unlink: once the directory has changed, it could no
        // longer be told whether the cache was up to date before.
        CacheMark mark = cache_mark(host_parent(*host));
        if (no_eintr([&] { return ::unlink(host->c_str()); }) != 0) {
            if (host_failure(p.drive, errno)) continue;
            return -1;
        }
        cache_changed(host_parent(*host), mark, host_base(*host), "");
        return ok(0);
    }
}

namespace {

// Resolves both names of a rename on one drive; false with last_error set.
bool rename_names(const std::string& from, const std::string& to, std::string& host_from, std::string& host_to,
                  char& drive) {
    // The planned fault comes before any parsing, so it applies to both file_rename and
    // file_replace whatever their names are.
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
    // Drives are compared before the gate, so a rename across drives fails without asking the
    // critical-error hook.
    if (pf.drive != pt.drive) {
        set_last_error(err_not_same_device);
        return false;
    }
    drive = pf.drive;
    if (!drive_gate(drive, true)) return false;
    auto f = resolve_parsed(pf, Resolve::existing);
    if (!f) return false;
    // A missing directory in the target is reported as a missing path, while a missing source
    // above keeps err_file_not_found.
    auto t = resolve_as_path(pt, Resolve::create);
    if (!t) return false;
    host_from = *f;
    host_to = *t;
    return true;
}

}  // namespace

int file_rename(const std::string& from, const std::string& to) {
    if (fault_call()) return -1;
    for (;;) {
        // Both names are resolved anew in each round, because a retry may find the drive changed.
        std::string hf, ht;
        char drive = 0;
        if (!rename_names(from, to, hf, ht, drive)) return -1;
        struct stat st;
        // An existing target is refused unless it is the source itself. With lookup ignoring case,
        // renaming readme.txt to README.TXT can find the same file; that succeeds and leaves the
        // host name as it was.
        if (::lstat(ht.c_str(), &st) == 0) {
            if (same_file(hf, ht)) return ok(0);  // the same file under another spelling
            set_last_error(err_access_denied);
            return -1;
        }
        CacheMark mf = cache_mark(host_parent(hf)), mt = cache_mark(host_parent(ht));
        // RENAME_NOREPLACE makes the host refuse a target that another program created after the
        // test above.
        int r = no_eintr([&] { return ::renameat2(AT_FDCWD, hf.c_str(), AT_FDCWD, ht.c_str(), RENAME_NOREPLACE); });
        // A kernel or file system without that flag answers ENOSYS or EINVAL, and the plain rename
        // is used instead.
        if (r != 0 && (errno == EINVAL || errno == ENOSYS))
            r = no_eintr([&] { return ::rename(hf.c_str(), ht.c_str()); });
        if (r != 0) {
            int err = errno;
            // The target appeared in the meantime, so the code is the one given for a target found
            // earlier.
            if (err == EEXIST) {
                set_last_error(err_access_denied);
                return -1;
            }
            if (host_failure(drive, err, err_path_not_found)) continue;
            return -1;
        }
        note_move(hf, ht, mf, mt, false);
        return ok(0);
    }
}

// Unlike file_rename, this puts the source over an existing target. The host's rename swaps the
// name in one step, so other programs find either the old file or the new one.
int file_replace(const std::string& from, const std::string& to) {
    if (fault_call()) return -1;
    for (;;) {
        std::string hf, ht;
        char drive = 0;
        if (!rename_names(from, to, hf, ht, drive)) return -1;
        struct stat st;
        // The source has to be a plain file; a directory or a link is refused before anything
        // changes.
        if (::lstat(hf.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            set_last_error(err_access_denied);
            return -1;
        }
        if (same_file(hf, ht)) return ok(0);
        // The new contents reach the disk before the name points at them.
        int fd = no_eintr([&] { return ::open(hf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); });
        // A source that cannot be opened or synced does not stop the replacement.
        if (fd >= 0) {
            no_eintr([&] { return ::fsync(fd); });
            ::close(fd);
        }
        // This is asked before the rename, since afterwards the name exists in both cases.
        bool target_existed = host_entry_exists(ht);
        CacheMark mf = cache_mark(host_parent(hf)), mt = cache_mark(host_parent(ht));
        // A directory at the target makes a file's rename fail with EISDIR, which ends as
        // err_access_denied.
        if (no_eintr([&] { return ::rename(hf.c_str(), ht.c_str()); }) != 0) {
            if (host_failure(drive, errno, err_path_not_found)) continue;
            return -1;
        }
        // Syncing the target's directory comes after the rename, so that the new entry is what
        // reaches the disk.
        sync_directory(host_parent(ht));
        note_move(hf, ht, mf, mt, target_existed);
        return ok(0);
    }
}

bool file_exists(const std::string& dos_path) {
    if (fault_call()) return false;
    DosPath p;
    if (!parse_path(dos_path, p)) return false;
    // ok(1) clears the last error, and the comparison turns its result into true.
    if (is_device_name(dos_path)) return ok(1) != 0;
    if (!drive_gate(p.drive, false)) return false;
    auto host = resolve_parsed(p, Resolve::existing);
    if (!host) return false;
    struct stat st;
    // A directory does not count as a file here and gives err_file_not_found.
    if (::stat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        set_last_error(err_file_not_found);
        return false;
    }
    return ok(1) != 0;
}

int file_attributes(const std::string& dos_path) {
    if (fault_call()) return -1;
    DosPath p;
    if (!parse_path(dos_path, p)) return -1;
    if (is_device_name(dos_path)) return ok(0);
    if (!drive_gate(p.drive, false)) return -1;
    auto host = resolve_parsed(p, Resolve::existing);
    if (!host) return -1;
    struct stat st;
    if (::stat(host->c_str(), &st) != 0) {
        set_last_error(err_file_not_found);
        return -1;
    }
    // Anything that is not a directory gets the archive attribute, so a file with mode 0444
    // reports archive and read-only together.
    int attr = S_ISDIR(st.st_mode) ? attr_directory : attr_archive;
    if (!(st.st_mode & 0222)) attr |= attr_read_only;
    return ok(attr);
}

int make_directory(const std::string& dos_path) {
    if (fault_call()) return -1;
    DosPath p;
    if (!parse_path(dos_path, p)) return -1;
    // An empty component list is the drive's root, which exists already.
    if (is_device_name(dos_path) || p.parts.empty()) {
        set_last_error(err_access_denied);
        return -1;
    }
    if (!drive_gate(p.drive, true)) return -1;
    for (;;) {
        auto host = resolve_as_path(p, Resolve::create);
        if (!host) return -1;
        CacheMark mark = cache_mark(host_parent(*host));
        if (no_eintr([&] { return ::mkdir(host->c_str(), 0777); }) != 0) {
            int err = errno;
            // An existing name gives err_access_denied here; the general mapping would give
            // err_file_exists.
            if (err == EEXIST) {
                set_last_error(err_access_denied);
                return -1;
            }
            if (host_failure(p.drive, err, err_path_not_found)) continue;
            return -1;
        }
        cache_changed(host_parent(*host), mark, "", host_base(*host));
        return ok(0);
    }
}

int remove_directory(const std::string& dos_path) {
    if (fault_call()) return -1;
    DosPath p;
    if (!parse_path(dos_path, p)) return -1;
    if (p.parts.empty()) {
        set_last_error(err_access_denied);
        return -1;
    }
    if (!drive_gate(p.drive, true)) return -1;
    for (;;) {
        auto host = resolve_as_path(p, Resolve::existing);
        if (!host) return -1;
        // Builds the host path of the drive's current directory: a root of /d with the parts A and
        // B gives /d/A/B. The host would let an empty one be removed, so it is compared by
        // identity and refused here.
        std::string cwd = *drive_entry(p.drive).host;
        for (const auto& part : drive_entry(p.drive).cwd) cwd = host_join(cwd, part);
        if (same_file(cwd, *host)) {
            set_last_error(err_current_directory);
            return -1;
        }
        CacheMark mark = cache_mark(host_parent(*host));
        if (no_eintr([&] { return ::rmdir(host->c_str()); }) != 0) {
            int err = errno;
            // A plain file at the name and a directory that has vanished since it was resolved
            // both count as a missing path.
            if (err == ENOTDIR || err == ENOENT) {
                set_last_error(err_path_not_found);
                return -1;
            }
            if (host_failure(p.drive, err, err_path_not_found)) continue;
            return -1;
        }
        cache_changed(host_parent(*host), mark, host_base(*host), "");
        return ok(0);
    }
}

namespace detail {
// Closes every handle (test resets).
void handles_reset() {
    // Devices hold no descriptor and are skipped. Once the table is emptied, numbering starts at 5
    // again and old handles are invalid.
    for (auto& h : g_handles)
        if (h && h->fd >= 0) ::close(h->fd);
    g_handles.clear();
}
}  // namespace detail

}  // namespace platform
