// Advisory locks on data files (a hidden companion and the data file itself) and file stamps.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <tuple>

#include "platform/dos_case.h"
#include "platform/end_deferral.h"
#include "platform/detail/files.h"

namespace platform {

using namespace detail;

namespace {

constexpr const char* lock_prefix = ".qp-lock-";
constexpr long poll_ns = 50'000'000;

// One lock this program holds, shared by every FileLock that took it.
struct Held {
    std::string key;        // the companion's identity, or the data file's path without one
    int count = 0;
    int companion = -1;     // descriptor holding the companion's lock
    int data = -1;          // descriptor holding the data file's lock
    std::string data_host;  // the data file (links inside the drive followed)
};

std::vector<std::unique_ptr<Held>> g_held;
LockWaitHook g_hook;
bool g_locks_off = false;

Held* held_by_key(const std::string& key) {
    for (auto& h : g_held)
        if (h->key == key) return h.get();
    return nullptr;
}

Held* held_for_data(const std::string& host) {
    for (auto& h : g_held)
        if (h->data_host == host) return h.get();
    return nullptr;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void let_go(Held* h) {
    if (--h->count > 0) return;
    close_fd(h->data);
    close_fd(h->companion);
    g_held.erase(std::remove_if(g_held.begin(), g_held.end(), [&](const auto& p) { return p.get() == h; }),
                 g_held.end());
}

// A file opened to hold a write lock: for writing, never through a link, never as a terminal.
int open_for_lock(const std::string& host) {
    return no_eintr([&] { return ::open(host.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
}

enum class Take { taken, busy, unsupported };

// One non-blocking try at the whole file's write lock.
Take try_lock(int fd) {
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    if (no_eintr([&] { return ::fcntl(fd, F_OFD_SETLK, &f); }) == 0) return Take::taken;
    return errno == EAGAIN || errno == EACCES ? Take::busy : Take::unsupported;
}

// The wait of one lock_files call: the hook is told once when it starts and once when it ends.
struct Waiter {
    bool patient = true;  // false: a lock another program holds is given up at once
    bool waiting = false;
    std::string shown;
    void begin(const std::string& name, bool& go_on) {
        if (waiting && shown == name) return;
        if (waiting) g_hook(LockWait::end, shown);
        waiting = true;
        shown = name;
        go_on = g_hook(LockWait::begin, shown);
    }
    ~Waiter() {
        if (waiting && g_hook) g_hook(LockWait::end, shown);
    }
};

// Takes the lock of fd, waiting while another program holds it: taken, unsupported, or busy when
// the wait was given up (by the hook, or an end the program was asked for meanwhile).
Take take(int fd, const std::string& shown, Waiter& w) {
    Take t = try_lock(fd);
    if (t != Take::busy || !w.patient) return t;
    if (!g_hook) {
        struct flock f {};
        f.l_type = F_WRLCK;
        f.l_whence = SEEK_SET;
        return no_eintr([&] { return ::fcntl(fd, F_OFD_SETLKW, &f); }) == 0 ? Take::taken : Take::unsupported;
    }
    bool go_on = true;
    w.begin(shown, go_on);
    while (go_on && !end_requested()) {
        struct timespec pause {0, poll_ns};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        if ((t = try_lock(fd)) != Take::busy) return t;
        go_on = g_hook(LockWait::poll, shown);
    }
    return Take::busy;
}

// The companion of a data file, made when missing with the directory's read and write bits (all
// who may change the directory may lock it); -1 when it cannot be had for writing.
int open_companion(const std::string& data_host, struct stat& st) {
    const std::string dir = host_parent(data_host);
    const std::string name = lock_prefix + dos_upper(data_host.substr(data_host.rfind('/') + 1));
    const std::string path = host_join(dir, name);
    // Nearly always there already: opened first, made only when missing (and opened again when
    // another program made it meanwhile).
    int fd = open_for_lock(path);
    if (fd < 0 && errno == ENOENT) {
        CacheMark mark = cache_mark(dir);
        fd = no_eintr([&] {
            return ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_CREAT | O_EXCL, 0600);
        });
        if (fd >= 0) {
            struct stat d;
            if (::stat(dir.c_str(), &d) == 0) (void)::fchmod(fd, (d.st_mode & 0666) | 0600);
            cache_changed(dir, mark, "", name);
        } else if (errno == EEXIST) {
            fd = open_for_lock(path);
        }
    }
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) close_fd(fd);
    return fd;
}

// Locks the data file at host, if there is one this program may write. When the name names
// another file once the lock is taken (a rename put it there), that one is locked instead. False
// when the wait was given up; fd is the locked descriptor or -1.
bool lock_data(const std::string& host, const std::string& shown, Waiter& w, int& out) {
    out = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open_for_lock(host);
        if (fd < 0) return true;  // none there, or one not to be written: the companion holds
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close_fd(fd);
            return true;
        }
        const Take t = take(fd, shown, w);
        if (t != Take::taken) {
            close_fd(fd);
            return t != Take::busy;
        }
        struct stat now;
        if (::stat(host.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            out = fd;
            return true;
        }
        close_fd(fd);
    }
    return true;
}

// The host path a DOS path names for a change (a missing last name is fine), or nothing.
std::optional<std::string> host_for_change(const std::string& dos_path) {
    DosPath p;
    if (!parse_path(dos_path, p) || is_device_name(dos_path)) return std::nullopt;
    // A directory this operation resolved and still finds in place shows the drive ready, as it
    // does for a file call.
    const SeenForCall seen_for_call;
    if (!directory_seen(p) && !drive_ready(p.drive)) return std::nullopt;
    ResolveFor how;
    how.mode = Resolve::create;
    how.writing = true;
    return resolve_parsed(p, how);
}

}  // namespace

void set_lock_wait_hook(LockWaitHook hook) { g_hook = std::move(hook); }

std::string lock_wait_text(const std::string& shown) {
    return shown + " is in use by another user - waiting... (Esc stops)";
}

FileLock::FileLock(FileLock&& other) noexcept : held_(std::move(other.held_)), state_(other.state_) {
    other.held_.clear();
    other.state_ = LockState::unlocked;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        held_ = std::move(other.held_);
        state_ = other.state_;
        other.held_.clear();
        other.state_ = LockState::unlocked;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    for (void* p : held_) let_go(static_cast<Held*>(p));
    held_.clear();
    if (state_ == LockState::held) state_ = LockState::unlocked;
}

// Locks host files (file, name shown): lock_files once the DOS paths are resolved, and the
// recovery's try (no wait: a lock another program holds is given up at once).
FileLock detail::FileLockAccess::lock_hosts(const std::vector<std::pair<std::string, std::string>>& targets,
                                           bool wait) {
    FileLock lock;
    if (g_locks_off) return lock;
    struct Want {
        std::string host, shown, key;
        int companion = -1;
        struct stat st {};
    };
    std::vector<Want> wants;
    for (const auto& [host, shown] : targets) {
        // A file this program holds already (the same name, so the same companion) nests at once.
        if (Held* h = held_for_data(host)) {
            ++h->count;
            lock.held_.push_back(h);
            continue;
        }
        Want w;
        w.host = host;
        w.shown = shown;
        w.companion = open_companion(w.host, w.st);
        w.key = w.companion >= 0
                    ? "c" + std::to_string(w.st.st_dev) + ":" + std::to_string(w.st.st_ino)
                    : "d" + w.host;
        const bool twice = std::any_of(wants.begin(), wants.end(), [&](const Want& o) { return o.key == w.key; });
        if (Held* h = held_by_key(w.key); h != nullptr || twice) {
            close_fd(w.companion);
            if (h != nullptr) {
                ++h->count;
                lock.held_.push_back(h);
            }
            continue;
        }
        wants.push_back(std::move(w));
    }
    // One order for every program: by the companion's inode (the same for every client of a
    // network file system), then its device; files without a companion last.
    std::sort(wants.begin(), wants.end(), [](const Want& a, const Want& b) {
        return std::make_tuple(a.companion < 0, a.st.st_ino, a.st.st_dev, a.host) <
               std::make_tuple(b.companion < 0, b.st.st_ino, b.st.st_dev, b.host);
    });
    Waiter waiter;
    waiter.patient = wait;
    for (std::size_t i = 0; i < wants.size(); ++i) {
        Want& w = wants[i];
        const Take t = w.companion >= 0 ? take(w.companion, w.shown, waiter) : Take::unsupported;
        int data = -1;
        if (t == Take::busy || !lock_data(w.host, w.shown, waiter, data)) {
            for (std::size_t j = i; j < wants.size(); ++j) close_fd(wants[j].companion);
            lock.release();
            lock.state_ = LockState::given_up;
            return lock;
        }
        if (t != Take::taken) close_fd(w.companion);
        if (w.companion < 0 && data < 0) continue;  // nothing here takes locks
        auto h = std::make_unique<Held>();
        h->key = w.key;
        h->count = 1;
        h->companion = w.companion;
        h->data = data;
        h->data_host = w.host;
        lock.held_.push_back(h.get());
        g_held.push_back(std::move(h));
    }
    lock.state_ = lock.held_.empty() ? LockState::unlocked : LockState::held;
    return lock;
}

FileLock lock_files(const std::vector<LockTarget>& targets) {
    const int saved_error = last_error();
    std::vector<std::pair<std::string, std::string>> hosts;
    for (const LockTarget& t : targets)
        if (const std::optional<std::string> host = host_for_change(t.dos_path)) hosts.emplace_back(*host, t.shown);
    FileLock lock = detail::FileLockAccess::lock_hosts(hosts, true);
    set_last_error(saved_error);
    return lock;
}

FileLock lock_file(const std::string& dos_path, const std::string& shown) { return lock_files({{dos_path, shown}}); }

FileStamp file_stamp(const std::string& dos_path) {
    FileStamp stamp;
    const int saved_error = last_error();
    DosPath p;
    std::optional<std::string> host;
    if (parse_path(dos_path, p) && !is_device_name(dos_path) && drive_ready(p.drive))
        host = resolve_parsed(p, Resolve::existing);
    struct stat st;
    if (host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.change_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
        stamp.modify_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    set_last_error(saved_error);
    return stamp;
}

namespace detail {

FileLock lock_host_now(const std::string& host) { return FileLockAccess::lock_hosts({{host, ""}}, false); }

bool is_lock_name(const std::string& host_name) { return ascii_lower(host_name).rfind(lock_prefix, 0) == 0; }

int lock_before_naming(const std::string& host_new, const std::string& host_name) {
    if (held_for_data(host_name) == nullptr) return -1;
    int fd = open_for_lock(host_new);
    if (fd >= 0 && try_lock(fd) != Take::taken) close_fd(fd);
    return fd;
}

void lock_after_naming(int fd, const std::string& host_name, bool named) {
    if (fd < 0) return;
    Held* h = held_for_data(host_name);
    if (!named || h == nullptr) {
        close_fd(fd);
        return;
    }
    close_fd(h->data);
    h->data = fd;
}

void lock_created(const std::string& host_name) {
    Held* h = held_for_data(host_name);
    if (h == nullptr) return;
    struct stat st;
    if (h->data >= 0 && ::fstat(h->data, &st) == 0 && st.st_nlink > 0) return;  // still the file locked
    int fd = lock_before_naming(host_name, host_name);
    lock_after_naming(fd, host_name, true);
}

void locks_reset() {
    for (auto& h : g_held) {
        close_fd(h->data);
        close_fd(h->companion);
    }
    g_held.clear();
    g_hook = {};
    g_locks_off = false;
}

void locks_off(bool off) { g_locks_off = off; }

}  // namespace detail

}  // namespace platform
