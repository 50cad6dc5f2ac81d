// The printer stream PRN: printouts collected in memory and handed over one job each, to the print
// spooler (lp or lpr, a chosen queue or the default destination) or appended to a file. A
// printout that cannot be handed over is kept in print.out and the printer reported not ready.
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/detail/files.h"
#include "platform/detail/spooler.h"
#include "platform/testing.h"

namespace platform {

using namespace detail;

namespace {

constexpr const char* kept_name = "print.out";

// Where bytes appended to a file went, so that they can be taken out again.
struct Appended {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t before = 0;  // the file's length before
    off_t after = 0;
};

struct Printer {
    enum class Target { spooler, file, not_valid };
    Target target = Target::file;
    std::string spooler;    // "lp" or "lpr"
    std::string queue;      // "" for the default destination
    std::string file_name;  // host path, absolute or relative to the DOS current directory
    std::string job;
    SpoolerWait wait;
    bool kept = false;
    std::string message;

    bool hand_over_or_keep(const std::string& title, bool ask);
};

Printer g_printer;

// A name in the DOS current directory (an absolute host path as it is). A plain name joins an
// existing file of the same name in another case, as DOS names do.
std::string in_current_directory(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    const DriveEntry& e = drive_entry(drive_letter(0));
    if (!e.host || e.host->empty()) return name;
    std::string dir = *e.host;
    for (const auto& part : e.cwd) dir = host_join(dir, part);
    int err = 0;
    if (name.find('/') == std::string::npos)
        if (auto twin = lookup_name(dir, name, err)) return host_join(dir, *twin);
    return host_join(dir, name);
}

// Appends the bytes to a plain file (made when missing, never through a link) and forces them to
// disk; a write that fails takes back what it added. False when they are not all there.
bool append(const std::string& path, const std::string& bytes, Appended& done) {
    const int fd = no_eintr([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                      0666);
    });
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    done = Appended{path, st.st_dev, st.st_ino, st.st_size, st.st_size};
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t w = no_eintr([&] { return ::write(fd, bytes.data() + written, bytes.size() - written); });
        if (w <= 0) break;
        written += static_cast<std::size_t>(w);
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    if (!ok) no_eintr([&] { return ::ftruncate(fd, done.before); });
    done.after = done.before + static_cast<off_t>(bytes.size());
    ::close(fd);
    return ok;
}

// Takes appended bytes out again, when the file is still the one appended to and nothing was
// added since; a file that held nothing else is removed.
void take_back(const Appended& a) {
    const int fd = no_eintr([&] { return ::open(a.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_dev == a.dev && st.st_ino == a.ino && st.st_size == a.after) {
        if (a.before == 0)
            ::unlink(a.path.c_str());
        else
            no_eintr([&] { return ::ftruncate(fd, a.before); });
    }
    ::close(fd);
}

// One attempt at handing the printout over; the spooler's last line of output is kept.
bool hand_over(Printer& p, const std::string& title) {
    if (p.target == Printer::Target::file) {
        Appended ignored;
        return append(in_current_directory(p.file_name), p.job, ignored);
    }
    if (p.target != Printer::Target::spooler) {
        p.message = "printer: not a valid setting";
        return false;
    }
    const std::string path = find_in_path(p.spooler);
    if (path.empty()) {
        p.message = p.spooler + ": not found";
        return false;
    }
    SpoolResult r = spool(path, spooler_arguments(p.spooler, p.queue, job_title(title)), p.job, p.wait);
    std::string& out = r.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    p.message = out.substr(out.find_last_of('\n') == std::string::npos ? 0 : out.find_last_of('\n') + 1);
    if (r.outcome == SpoolResult::given_up) p.message = p.spooler + ": given up";
    return r.outcome == SpoolResult::printed;
}

bool Printer::hand_over_or_keep(const std::string& title, bool ask) {
    kept = false;
    message.clear();
    if (job.empty()) return true;
    Appended copy;
    bool ok = true;
    for (;;) {
        if (hand_over(*this, title)) {
            if (kept) take_back(copy);
            kept = false;
            break;
        }
        if (!kept) kept = append(in_current_directory(kept_name), job, copy);
        if (!ask || ask_critical(0, CriticalError::printer_not_ready) != CriticalAnswer::retry) {
            ok = false;
            break;
        }
    }
    job.clear();
    return ok;
}

}  // namespace

long printer_write(const void* bytes, std::size_t n) {
    g_printer.job.append(static_cast<const char*>(bytes), n);
    return static_cast<long>(n);
}

bool printer_close(const std::string& title) {
    if (g_printer.hand_over_or_keep(title, true)) return true;
    set_last_error(err_fail_on_int24);
    return false;
}

bool printer_kept() { return g_printer.kept; }
std::string printer_spooler_message() { return g_printer.message; }

namespace detail {

void printer_configure(const std::string& setting) {
    Printer& p = g_printer;
    p.job.clear();
    const std::string word = setting.substr(0, setting.find_first_of(" \t"));
    std::string rest = setting.substr(word.size());
    const std::size_t a = rest.find_first_not_of(" \t");
    rest = a == std::string::npos ? "" : rest.substr(a);
    p.queue.clear();
    p.file_name = kept_name;
    p.target = Printer::Target::spooler;
    if (word == "lp" || word == "lpr") {
        p.spooler = word;
        p.queue = rest;
        // Anything but one plain queue name (options, a second word) is a mistake that shows as a
        // printer that is never ready, not as a printout gone to another queue.
        if (!rest.empty() && !queue_name_valid(rest)) p.target = Printer::Target::not_valid;
    } else if (word == "file") {
        p.target = Printer::Target::file;
        if (!rest.empty()) p.file_name = rest;
    } else if (!word.empty()) {
        p.target = Printer::Target::not_valid;
    } else if (!find_in_path("lp").empty()) {
        p.spooler = "lp";
    } else if (!find_in_path("lpr").empty()) {
        p.spooler = "lpr";
    } else {
        p.target = Printer::Target::file;
    }
}

void printer_end_program() { g_printer.hand_over_or_keep(std::string(), false); }

void printer_set_file(const std::string& host_path) {
    g_printer.job.clear();
    g_printer.target = Printer::Target::file;
    g_printer.file_name = host_path;
}

void printer_reset() {
    printer_set_file(kept_name);
    g_printer.wait = SpoolerWait{};
    g_printer.kept = false;
    g_printer.message.clear();
}

void printer_wait(int patience_ms, int limit_ms) {
    g_printer.wait.patience_ms = patience_ms;
    g_printer.wait.limit_ms = limit_ms;
}

void printer_on_wait(std::function<void()> hook) { g_printer.wait.on_wait = std::move(hook); }

}  // namespace detail

}  // namespace platform
