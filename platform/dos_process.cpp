// Child programs on Linux: a DOS program name is looked up in the current directory only (never
// along PATH), started with fork and exec and waited for; COMSPEC names the command interpreter. A
// child ends with this process: an end this process is told (SIGTERM, SIGHUP) is passed on to the
// child and waited for, and a child whose parent dies outright gets SIGTERM from the kernel.
#include "platform/dos_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/detail/files.h"
#include "platform/detail/hooks.h"

extern char** environ;

namespace platform {

namespace {

bool ends_with_extension(const std::string& name, const char* ext) {
    std::size_t n = std::strlen(ext);
    if (name.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (dos_upper(name[name.size() - n + i]) != ext[i]) return false;
    }
    return true;
}

// The host path of a DOS name when it is a regular file; "" otherwise.
std::string regular_file(const std::string& dos_name) {
    if (is_device_name(dos_name)) return {};
    std::optional<std::string> host = resolve_path(dos_name, Resolve::existing);
    if (!host) return {};
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::string path = *host;
    if (!path.empty() && path[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return {};
        path = std::string(cwd) + "/" + path;
    }
    return path;
}

// The host directory of the current DOS directory, where a child starts.
std::optional<std::string> current_host_dir() {
    char drive = current_drive();
    std::optional<std::string> dir = current_directory(drive);
    if (!dir) return std::nullopt;
    std::string dos = std::string(1, drive) + ":\\" + *dir;
    return resolve_path(dos, Resolve::existing);
}

// Signals that the child must find at their default action whatever this process does with them.
constexpr int child_default_signals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGPIPE, SIGTSTP, SIGTTIN,
                                         SIGTTOU, SIGCONT, SIGCHLD, SIGWINCH, SIGALRM, SIGUSR1, SIGUSR2};

// The child being waited for (0 when none), for the handlers that pass an end on to it.
volatile sig_atomic_t running_child = 0;

// How long a child told to end may take before it is killed.
constexpr int end_grace_ms = 5000;

void sleep_ms(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// In the child, between fork and exec (async-signal-safe calls only): default signal actions, no
// blocked signals, the DOS current directory, and an end of its own when this process dies. An
// errno that stops the start goes back through the pipe.
[[noreturn]] void exec_child(const char* path, char* const* argv, const char* cwd, pid_t parent, int report) {
    detail::child_signals_default();
    int err = 0;
    if (::chdir(cwd) != 0) {
        err = errno;
    } else {
        // A parent killed outright (SIGKILL) cannot pass its end on: the kernel sends SIGTERM then.
        // A parent that died before the request took effect is seen as a new parent.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::execve(path, argv, environ);
        err = errno;
    }
    [[maybe_unused]] ssize_t n = ::write(report, &err, sizeof err);
    ::_exit(127);
}

// Starts the host program with the argument vector and waits for it. While the child runs, this
// process ignores SIGINT and SIGQUIT (as system() does): Ctrl-C in a cooked terminal reaches the
// whole foreground group, and it is the child it is meant for.
int spawn_and_wait(const std::string& host_path, const std::vector<std::string>& argv) {
    std::optional<std::string> cwd = current_host_dir();
    if (!cwd) {
        set_last_error(err_path_not_found);
        return -1;
    }

    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        set_last_error(errno == EMFILE || errno == ENFILE ? err_too_many_open_files : err_not_enough_memory);
        return -1;
    }

    detail::flush_before_wait();
    std::fflush(nullptr);
    detail::terminal_release_for_child();

    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    // Signals wait until the child's id is known, so an end that comes meanwhile is passed on.
    sigset_t all, old_mask;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &old_mask);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) exec_child(host_path.c_str(), cargv.data(), cwd->c_str(), parent, report[1]);
    const int fork_error = pid < 0 ? errno : 0;
    if (pid > 0) running_child = pid;
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    ::close(report[1]);

    int rc = fork_error;
    int status = 0;
    bool waited = false;
    if (pid > 0) {
        int err = 0;
        ssize_t n;
        while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof err)) rc = err;  // no exec: the child ends at once
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) break;
        }
        running_child = 0;
        waited = true;
    }
    ::close(report[0]);

    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    detail::terminal_reclaim_after_child();
    detail::files_operation_end();  // the child may have changed any directory

    if (rc != 0) {
        set_last_error(rc == ENOMEM || rc == E2BIG || rc == EAGAIN ? err_not_enough_memory
                       : rc == ENOENT                              ? err_file_not_found
                                                                   : err_access_denied);
        return -1;
    }
    if (!waited) {
        set_last_error(err_general_failure);
        return -1;
    }
    set_last_error(err_none);
    if (WIFEXITED(status)) return (term_normal << 8) | (WEXITSTATUS(status) & 0xFF);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) return term_break << 8;
    return term_critical << 8;
}

}  // namespace

namespace detail {

void child_signals_default() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : child_default_signals) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool end_running_child(int sig) {
    const pid_t pid = running_child;
    if (pid <= 0) return false;
    const int saved_errno = errno;
    ::kill(pid, sig);
    int status = 0;
    bool gone = false;
    for (int waited = 0; !gone && waited < end_grace_ms; waited += 10) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        gone = r == pid || (r < 0 && errno != EINTR);
        if (!gone) sleep_ms(10);
    }
    if (!gone) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    running_child = 0;
    errno = saved_errno;
    return true;
}

}  // namespace detail

std::string command_tail(const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& a : args) {
        tail += ' ';
        tail += a;
    }
    return tail;
}

std::vector<std::string> parse_command_tail(const std::string& tail) {
    std::vector<std::string> words;
    std::size_t i = 0, n = tail.size();
    while (true) {
        while (i < n && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        if (i >= n) break;
        std::string word;
        bool quoted = false;
        while (i < n && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) {
            if (tail[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && tail[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && tail[i] == '"') {
                    word.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        word += '"';
                        ++i;
                    }
                } else {
                    word.append(slashes, '\\');
                }
                continue;
            }
            if (tail[i] == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            word += tail[i++];
        }
        words.push_back(word);
    }
    return words;
}

std::string find_program(const std::string& dos_name) {
    if (!dos_name.empty()) {
        std::string host = regular_file(dos_name);
        if (!host.empty()) return host;
        if (ends_with_extension(dos_name, ".EXE") || ends_with_extension(dos_name, ".COM")) {
            host = regular_file(dos_name.substr(0, dos_name.size() - 4));
            if (!host.empty()) return host;
        }
    }
    set_last_error(err_file_not_found);
    return {};
}

bool program_exists(const std::string& dos_name) { return !find_program(dos_name).empty(); }

int run_program(const std::string& dos_name, const std::vector<std::string>& args) {
    std::string tail = command_tail(args);
    if (tail.size() > static_cast<std::size_t>(max_command_tail)) {
        set_last_error(err_invalid_function);
        return -1;
    }
    std::string host = find_program(dos_name);
    if (host.empty()) return -1;
    std::vector<std::string> argv{host};
    for (std::string& word : parse_command_tail(tail)) argv.push_back(std::move(word));
    return spawn_and_wait(host, argv);
}

int run_command(const std::string& line) {
    std::string comspec = environment_value("COMSPEC");
    if (comspec.empty()) {
        set_last_error(err_file_not_found);
        return -1;
    }
    if (command_tail({"/C", line}).size() > static_cast<std::size_t>(max_command_tail)) {
        set_last_error(err_invalid_function);
        return -1;
    }
    // A host path (/bin/...) names the interpreter directly; anything else is a DOS name.
    std::string host;
    if (comspec[0] == '/') {
        struct stat st {};
        if (::stat(comspec.c_str(), &st) == 0 && S_ISREG(st.st_mode)) host = comspec;
    } else {
        host = find_program(comspec);
    }
    if (host.empty()) {
        set_last_error(err_file_not_found);
        return -1;
    }
    // The interpreter gets "/C" and the whole line as one argument, like sh -c.
    return spawn_and_wait(host, {host, "/C", line});
}

std::string environment_value(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

void exit_program(int code) {
    detail::printer_end_program();
    detail::terminal_restore_for_exit();
    std::fflush(nullptr);
    std::exit(code & 0xFF);
}

}  // namespace platform
