// The print spooler as a child of its own: started in a new session with the printout on its
// standard input and its output in a pipe, so that it can neither take the user's keys (a
// password question reads nothing) nor write over the screen, and waited for while the screen
// stays up to date.
#include "platform/detail/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/detail/files.h"
#include "platform/detail/hooks.h"
#include "platform/detail/terminal_session.h"
#include "platform/keyboard.h"
#include "platform/terminal_render.h"

extern char** environ;

namespace platform::detail {

namespace {

constexpr std::size_t max_queue_name = 127;
constexpr std::size_t max_title = 255;
constexpr std::size_t max_output = 4096;
constexpr int poll_ms = 20;
// How long a spooler told to end (it may cancel the job it was making) has before it is killed.
constexpr int end_grace_ms = 500;

bool name_char(char c, bool first) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '_') return true;
    return !first && (c == '.' || c == '-' || c == '@' || c == '+' || c == '/');
}

// A descriptor of this process's own at 3 or above (so that placing it at 0, 1 or 2 in the child
// can never close another), close-on-exec.
int above_standard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

// The printout in a memory file, read from its start.
int job_file(const std::string& job) {
    int fd = above_standard(static_cast<int>(::syscall(SYS_memfd_create, "printout", MFD_CLOEXEC)));
    if (fd < 0) return -1;
    std::size_t done = 0;
    while (done < job.size()) {
        const ssize_t w = no_eintr([&] { return ::write(fd, job.data() + done, job.size() - done); });
        if (w <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(w);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void close_from_3() {
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
    const long max = ::sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd) ::close(static_cast<int>(fd));
}

// In the child (async-signal-safe calls only).
[[noreturn]] void exec_spooler(const char* path, char* const* argv, int job_fd, int out_fd) {
    ::setsid();
    child_signals_default();
    ::dup2(job_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(out_fd, 2);
    close_from_3();
    ::execve(path, argv, environ);
    ::_exit(127);
}

// Reads what the spooler wrote so far; false once it has closed its output.
bool keep_output(int fd, std::string& output) {
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN;
        output.append(buf, static_cast<std::size_t>(n));
        if (output.size() > max_output) output.erase(0, output.size() - max_output);
    }
}

void signal_session(pid_t pid, int sig) {
    ::kill(-pid, sig);
    ::kill(pid, sig);
}

// Ends the spooler's whole session: told first, killed when it is still there after the grace.
void end_spooler(pid_t pid) {
    signal_session(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < end_grace_ms; waited += 10) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            signal_session(pid, SIGKILL);  // what it started in its session goes with it
            return;
        }
        ::usleep(10000);
    }
    signal_session(pid, SIGKILL);
    no_eintr([&] { return ::waitpid(pid, &status, 0); });
}

}  // namespace

bool queue_name_valid(const std::string& name) {
    if (name.empty() || name.size() > max_queue_name) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!name_char(name[i], i == 0)) return false;
    return true;
}

std::string job_title(const std::string& text) {
    std::string title;
    std::size_t end = 0;  // the length up to the last character that is not a blank
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        std::string one = byte < 0x20 || byte == 0x7F ? std::string(" ") : byte < 0x80 ? std::string(1, c)
                                                                                        : cp437_utf8(byte);
        if (title.size() + one.size() > max_title) break;
        if (title.empty() && one == " ") continue;
        title += one;
        if (one != " ") end = title.size();
    }
    title.resize(end);
    return title;
}

std::vector<std::string> spooler_arguments(const std::string& spooler, const std::string& queue,
                                           const std::string& title) {
    const bool lp = spooler == "lp";
    std::vector<std::string> argv{spooler};
    if (!queue.empty()) argv.insert(argv.end(), {lp ? "-d" : "-P", queue});
    if (!title.empty()) argv.insert(argv.end(), {lp ? "-t" : "-J", title});
    if (lp)
        argv.insert(argv.end(), {"-o", "raw"});
    else
        argv.push_back("-l");
    return argv;
}

std::string find_in_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = host_join(dir, program);
            if (::access(candidate.c_str(), X_OK) == 0 && !host_is_directory(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

SpoolResult spool(const std::string& path, const std::vector<std::string>& argv, const std::string& job,
                  const SpoolerWait& wait) {
    SpoolResult result;
    std::vector<char*> cargv;
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);

    const int job_fd = job_file(job);
    int out[2] = {-1, -1};
    if (job_fd < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        if (job_fd >= 0) ::close(job_fd);
        return result;
    }
    out[0] = above_standard(out[0]);
    out[1] = above_standard(out[1]);
    if (out[0] < 0 || out[1] < 0) {
        for (int fd : {job_fd, out[0], out[1]})
            if (fd >= 0) ::close(fd);
        return result;
    }

    // No handler of this process may run in the child before its signals are reset.
    sigset_t all, old_mask;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &old_mask);
    const pid_t pid = ::fork();
    if (pid == 0) exec_spooler(path.c_str(), cargv.data(), job_fd, out[1]);
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    ::close(job_fd);
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return result;
    }
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool output_open = true, reaped = false, given_up = false;
    for (;;) {
        if (output_open) output_open = keep_output(out[0], result.output);
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) reaped = true;
        if (r == pid || (r < 0 && errno != EINTR)) break;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (wait.on_wait) wait.on_wait();
        if (wait.keys) {
            // Looking at the keys also keeps the screen up to date (a resize is drawn again).
            if (elapsed >= wait.patience_ms)
                given_up = key_take_waiting(27);
            else
                key_waiting();
        }
        if ((!wait.keys || !terminal_attached()) && elapsed >= wait.limit_ms) given_up = true;
        if (given_up) break;
        pollfd p{out[0], POLLIN, 0};
        ::poll(&p, output_open ? 1 : 0, poll_ms);
    }
    if (given_up) end_spooler(pid);
    if (output_open) keep_output(out[0], result.output);
    ::close(out[0]);
    if (given_up)
        result.outcome = SpoolResult::given_up;
    else if (reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.outcome = SpoolResult::printed;
    else
        result.outcome = SpoolResult::failed;
    return result;
}

}  // namespace platform::detail
