// The printer stream PRN: a job for the print spooler (lp or lpr), or bytes appended to a file.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/detail/files.h"

namespace platform {

using namespace detail;

namespace {

// Collects print output and delivers it in one of two ways, chosen by whether spooler is empty.
// With a spooler, writes only gather in job, and closing starts the command and feeds it the whole
// job. Without one, the first write opens the file and later writes go through the same fd until
// it is closed. The single g_printer holds this state, so a change of target closes the current
// job first.
struct Printer {
    std::string spooler;    // "lp" or "lpr"; empty for the file target
    std::string file_name;  // host path, absolute or relative to the DOS current directory
    int fd = -1;
    std::string job;

    ~Printer() { close_job(); }

    void close_job();
};

Printer g_printer;

bool in_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The last part has no colon after it and ends at the end of the string. For "/usr/bin:/bin"
    // (13 characters) start goes 0, 9, 14, and 14 ends the loop. Empty parts are skipped.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Hands a job to the spooler on its standard input; the spooler's own output is discarded so that
// it never writes over the screen.
void spool(const std::string& command, const std::string& job) {
    int fds[2];
    // Close-on-exec keeps the spooler from holding the write end of its own input, which would
    // stop it from ever seeing the end of the job. The copy dup2 makes on descriptor 0 stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::dup2(fds[0], 0);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const char* argv[] = {command.c_str(), nullptr};
        ::execvp(command.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[0]);
    // If the spooler exits early, the write then fails instead of SIGPIPE ending this program. It
    // is set after the fork, so the spooler does not inherit it.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    std::size_t done = 0;
    while (done < job.size()) {
        ssize_t w = no_eintr([&] { return ::write(fds[1], job.data() + done, job.size() - done); });
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    ::close(fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    // Reaps the child so that no zombie stays. The write end must be closed before this, or a
    // spooler reading to the end of its input would never finish.
    no_eintr([&] { return ::waitpid(pid, &status, 0); });
}

void Printer::close_job() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!job.empty()) {
        std::string bytes;
        // Empties job before spooling, so closing again prints nothing.
        bytes.swap(job);
        spool(spooler, bytes);
    }
}

std::string file_target() {
    const std::string& name = g_printer.file_name;
    if (!name.empty() && name[0] == '/') return name;
    char d = drive_letter(0);
    const DriveEntry& e = drive_entry(d);
    // Without a host directory the name stays relative to the process's own working directory.
    if (!e.host || e.host->empty()) return name;
    std::string dir = *e.host;
    for (const auto& part : e.cwd) dir = host_join(dir, part);
    // A plain name joins an existing file of the same name in another case, as DOS names do.
    int err = 0;
    // Only a name without a slash is matched regardless of case; one with a slash is joined as
    // written.
    if (name.find('/') == std::string::npos)
        if (auto twin = lookup_name(dir, name, err)) return host_join(dir, *twin);
    return host_join(dir, name);
}

}  // namespace

long printer_write(const void* bytes, std::size_t n) {
    if (!g_printer.spooler.empty()) {
        g_printer.job.append(static_cast<const char*>(bytes), n);
        return static_cast<long>(n);
    }
    if (g_printer.fd < 0) {
        // The path is worked out when the file is opened, so a later change of the DOS directory
        // does not move output until the next close.
        std::string path = file_target();
        g_printer.fd = no_eintr([&] {
            // Existing contents are kept and added to. The open fails when the last part of the
            // path is a symbolic link.
            return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        });
        if (g_printer.fd < 0) return -1;
    }
    const char* p = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = no_eintr([&] { return ::write(g_printer.fd, p + done, n - done); });
        // After a partial write the caller gets the count written so far; -1 means that nothing
        // was written.
        if (w <= 0) return done ? static_cast<long>(done) : -1;
        done += static_cast<std::size_t>(w);
    }
    return static_cast<long>(done);
}

void printer_close() { g_printer.close_job(); }

namespace detail {

void printer_configure(const std::string& setting) {
    // Must come before the fields change, since closing hands the gathered job to the spooler
    // still named there.
    g_printer.close_job();
    std::string word = setting.substr(0, setting.find_first_of(" \t"));
    std::string rest = setting.size() > word.size() ? setting.substr(word.size()) : "";
    std::size_t a = rest.find_first_not_of(" \t");
    // For "file  out.txt" word is "file", rest starts as two blanks and the name, a is 2, and
    // "out.txt" remains.
    rest = a == std::string::npos ? "" : rest.substr(a);
    g_printer.spooler.clear();
    g_printer.file_name = "print.out";
    // A named spooler is taken without looking for it in PATH. Any other word but "file", or none,
    // tries lp, then lpr, and with neither found the target stays print.out.
    if (word == "lp" || word == "lpr") {
        g_printer.spooler = word;
    } else if (word == "file") {
        if (!rest.empty()) g_printer.file_name = rest;
    } else if (in_path("lp")) {
        g_printer.spooler = "lp";
    } else if (in_path("lpr")) {
        g_printer.spooler = "lpr";
    }
}

void printer_set_file(const std::string& host_path) {
    g_printer.close_job();
    g_printer.spooler.clear();
    g_printer.file_name = host_path;
}

void printer_reset() { printer_set_file("print.out"); }

}  // namespace detail
}  // namespace platform
