// DOS file handles on host file descriptors: read, write, seek, length, close, commit and times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "platform/dos_case.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/detail/files.h"
#include "platform/printer.h"
#include "platform/video.h"

namespace platform {

using namespace detail;

namespace {

// Maps small integer DOS handles to slots of one shared table, each slot holding either a host
// descriptor or a device kind. Slots are filled by handle_for_file and handle_for_device, and the
// public calls find them again by number. A file call generally passes the fault plan, the table
// lookup and the drive's gate, then runs the host operation, and a retry answer to a critical
// error repeats the step that failed. Device handles are answered before any descriptor is
// touched. Results come back as a count or 0, or as -1 with last_error set.
enum class Kind { file, nul, printer, console };

// For a device, fd stays -1 and drive stays 0; closing, resetting and file matching test fd to
// leave such entries alone.
struct Handle {
    Kind kind = Kind::file;
    int fd = -1;
    char drive = 0;
    bool writable = false;
};

// Slot i is handle i + 5, so the 250 slots give handles 5 to 254.
constexpr int first_handle = 5;
constexpr std::size_t max_handles = 250;
// Closed slots stay in place as empty optionals, since erasing one would renumber every handle
// after it.
std::vector<std::optional<Handle>> g_handles;

// Takes the lowest free slot before growing the table: with 5, 6 and 7 open and 6 closed, the next
// handle is 6. It owns h.fd from the start, so a full table closes the descriptor and the caller
// must not.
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
    g_handles.push_back(h);
    return first_handle + static_cast<int>(g_handles.size() - 1);
}

// Clears last_error, so it belongs at the very end of a call, after the last step that may fail.
long ok(long result) {
    set_last_error(0);
    return result;
}

// A handle just added, or -1 with last_error kept (the table is full).
int added(int handle) {
    if (handle >= 0) set_last_error(0);
    return handle;
}

// The fault plan's not-ready and write-protect drives also stop calls on open handles.
bool handle_gate(char drive, bool writing) {
    for (;;) {
        if (fault_not_ready(drive)) {
            if (ask_critical(drive, CriticalError::drive_not_ready) == CriticalAnswer::retry) continue;
        } else if (writing && fault_write_protected(drive)) {
            if (ask_critical(drive, CriticalError::write_protect) == CriticalAnswer::retry) continue;
        } else {
            return true;
        }
        // Any answer but retry ends here. A retry tests both conditions again, so a drive that has
        // become ready can still be refused as write-protected.
        set_last_error(err_fail_on_int24);
        return false;
    }
}

// The start every handle call shares: the call counted (fault plan), the handle looked up.
Handle* handle_call(int handle) {
    // The pointer returned points into g_handles and must not be kept across a call that adds or
    // closes a handle.
    if (fault_call()) return nullptr;
    std::size_t i = static_cast<std::size_t>(handle - first_handle);
    if (handle < first_handle || i >= g_handles.size() || !g_handles[i]) {
        set_last_error(err_invalid_handle);
        return nullptr;
    }
    return &*g_handles[i];
}

// Repeats a host call on a file handle while host_failure asks for it; false with last_error set.
template <class Call>
bool host_call(const Handle& h, Call call) {
    // The call must leave errno as its failing step set it, because host_failure judges by it.
    for (;;) {
        if (call()) return true;
        if (!host_failure(h.drive, errno)) return false;
    }
}

}  // namespace

namespace detail {

// Takes ownership of fd: it is closed on every path that returns -1.
int handle_for_file(int fd, char drive, bool writable, bool refuse_read_only) {
    struct stat st;
    // Checks the opened descriptor, not the name, so the answer holds for what was really opened.
    // Mode 0444 has no bit of 0222 and is refused when refuse_read_only is set; 0644 passes.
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
    return added(add_handle(h));
}

// Devices never become files: NUL, AUX and COM1-4 discard what is written and read nothing,
// PRN and LPT1-3 go to the printer, CON writes to the screen.
int handle_for_device(const std::string& dos_path) {
    std::string path = dos_path;
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    std::size_t start = path.find_last_of("\\/:");
    // Only the last component counts: C:\TEMP\con.txt becomes CON.TXT and goes to the console. The
    // prefix tests would also accept CONFIG, so the caller must already know that the path names a
    // device.
    std::string name = dos_upper(start == std::string::npos ? path : path.substr(start + 1));
    Handle h;
    h.writable = true;
    if (name.rfind("PRN", 0) == 0 || name.rfind("LPT", 0) == 0)
        h.kind = Kind::printer;
    else if (name.rfind("CON", 0) == 0)
        h.kind = Kind::console;
    else
        h.kind = Kind::nul;
    return added(add_handle(h));
}

// Device and inode numbers identify the file, so it is recognized under another spelling or a hard
// link too.
bool handle_is_file(int handle, dev_t dev, ino_t ino) {
    std::size_t i = static_cast<std::size_t>(handle - first_handle);
    if (handle < first_handle || i >= g_handles.size() || !g_handles[i] || g_handles[i]->fd < 0) return false;
    struct stat st;
    return ::fstat(g_handles[i]->fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// Closes every handle (test resets).
void handles_reset() {
    for (auto& h : g_handles)
        if (h && h->fd >= 0) ::close(h->fd);
    g_handles.clear();
}

}  // namespace detail

long file_read(int handle, void* buffer, std::size_t n) {
    Handle* h = handle_call(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return ok(0);
    if (!handle_gate(h->drive, false)) return -1;
    // The count is returned as a long, so a larger request is cut to what a long can hold.
    n = std::min(n, static_cast<std::size_t>(std::numeric_limits<long>::max()));
    ssize_t r = 0;
    // host_call sees only success or failure, so the byte count is kept in r; 0 means end of file.
    if (!host_call(*h, [&] { return (r = no_eintr([&] { return ::read(h->fd, buffer, n); })) >= 0; })) return -1;
    return ok(static_cast<long>(r));
}

long file_write(int handle, const void* buffer, std::size_t n) {
    Handle* h = handle_call(handle);
    if (!h) return -1;
    switch (h->kind) {
    case Kind::nul: return ok(static_cast<long>(n));
    case Kind::console:
        console_write(std::string(static_cast<const char*>(buffer), n));
        return ok(static_cast<long>(n));
    case Kind::printer: {
        long r = printer_write(buffer, n);
        if (r < 0) set_last_error(err_general_failure);
        return r < 0 ? -1 : ok(r);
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
        bool done = host_call(*h, [&] {
            // Seeking by 0 only reports the position. At position 40 a 100-byte file is cut to 40
            // bytes; at 150 it grows to 150.
            off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
            return pos >= 0 && no_eintr([&] { return ::ftruncate(h->fd, pos); }) == 0;
        });
        return done ? ok(0) : -1;
    }
    // The fault plan can cap the write: if it allows 40 of 100 bytes, 40 are written and 40 is
    // returned as a success.
    std::size_t allowed = fault_write_allowance(n);
    const char* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < allowed) {
        ssize_t w = no_eintr([&] { return ::write(h->fd, p + done, allowed - done); });
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        // A write that returns 0 sets no errno, so it is treated as a full disk instead of looping
        // forever.
        int err = w == 0 ? ENOSPC : errno;
        // A full disk gives a short count, not an error, as DOS does.
        if (err == ENOSPC || err == EFBIG || err == EDQUOT) break;
        // Once bytes are written, a later error ends the call with the short count. A critical
        // error is raised only while nothing is written, so a retry never repeats data.
        if (done > 0) break;
        if (host_failure(h->drive, err)) continue;
        return -1;
    }
    fault_bytes_written(done);
    return ok(static_cast<long>(done));
}

long file_seek(int handle, long offset, int from) {
    Handle* h = handle_call(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return ok(0);
    // An unknown origin becomes -1 and is refused; device handles have already returned 0 by then,
    // whatever the origin.
    int whence = from == seek_set ? SEEK_SET : from == seek_cur ? SEEK_CUR : from == seek_end ? SEEK_END : -1;
    if (whence < 0) {
        set_last_error(err_invalid_function);
        return -1;
    }
    off_t r = ::lseek(h->fd, offset, whence);
    if (r < 0) {
        set_last_error(errno_to_dos(errno));
        return -1;
    }
    return ok(static_cast<long>(r));
}

long file_length(int handle) {
    Handle* h = handle_call(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return ok(0);
    struct stat st;
    // Asking fstat leaves the file position alone, which seeking to the end would not.
    if (::fstat(h->fd, &st) != 0) {
        set_last_error(errno_to_dos(errno));
        return -1;
    }
    return ok(static_cast<long>(st.st_size));
}

int file_close(int handle) {
    // The planned fault is only remembered here, so the handle and its descriptor are still
    // released before the call reports failure.
    bool fail = fault_call();
    std::size_t i = static_cast<std::size_t>(handle - first_handle);
    if (handle < first_handle || i >= g_handles.size() || !g_handles[i]) {
        set_last_error(err_invalid_handle);
        return -1;
    }
    int fd = g_handles[i]->fd;
    // The slot is emptied before the host close, so the handle is gone even if that close fails;
    // fd was copied out first.
    g_handles[i].reset();
    // close() is not repeated on EINTR: the descriptor is released either way.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        set_last_error(errno_to_dos(errno));
        return -1;
    }
    if (fail) return -1;
    return static_cast<int>(ok(0));
}

int file_commit(int handle) {
    Handle* h = handle_call(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return static_cast<int>(ok(0));
    if (!handle_gate(h->drive, true)) return -1;
    if (fault_plan().fail_commit) {
        set_last_error(err_general_failure);
        return -1;
    }
    // EINVAL, which fsync gives for a descriptor that cannot be synchronized, counts as done.
    bool done = host_call(*h, [&] { return no_eintr([&] { return ::fsync(h->fd); }) == 0 || errno == EINVAL; });
    return done ? static_cast<int>(ok(0)) : -1;
}

int file_get_time(int handle, uint16_t& date, uint16_t& time) {
    Handle* h = handle_call(handle);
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
        // A device has no stored time, so the current time is reported.
        t = static_cast<long long>(::time(nullptr));
    }
    date = pack_dos_date(t);
    time = pack_dos_time(t);
    return static_cast<int>(ok(0));
}

int file_set_time(int handle, uint16_t date, uint16_t time) {
    Handle* h = handle_call(handle);
    if (!h) return -1;
    if (h->kind != Kind::file) return static_cast<int>(ok(0));
    if (!handle_gate(h->drive, true)) return -1;
    struct timespec ts[2];
    ts[0].tv_sec = static_cast<time_t>(unpack_dos_time(date, time));
    ts[0].tv_nsec = 0;
    // Access and modification time both get the same value; file_get_time reads back only the
    // modification time.
    ts[1] = ts[0];
    return host_call(*h, [&] { return ::futimens(h->fd, ts) == 0; }) ? static_cast<int>(ok(0)) : -1;
}

}  // namespace platform
