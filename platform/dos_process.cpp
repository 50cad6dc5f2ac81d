// Child programs on Linux: a DOS program name is looked up in the current directory only (never
// along PATH), started with posix_spawn and waited for; COMSPEC names the command interpreter.
#include "platform/dos_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_case.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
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

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        set_last_error(err_not_enough_memory);
        return -1;
    }
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        set_last_error(err_not_enough_memory);
        return -1;
    }
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigemptyset(&empty);
    for (int sig : child_default_signals) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());

    detail::flush_before_wait();
    std::fflush(nullptr);
    detail::terminal_release_for_child();

    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, host_path.c_str(), &actions, &attr, cargv.data(), environ);
    int status = 0;
    bool waited = false;
    if (rc == 0) {
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) break;
        }
        waited = true;
    }

    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    detail::terminal_reclaim_after_child();
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);

    if (rc != 0) {
        set_last_error(rc == ENOMEM || rc == E2BIG ? err_not_enough_memory
                       : rc == ENOENT             ? err_file_not_found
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
    detail::terminal_restore_for_exit();
    std::fflush(nullptr);
    std::exit(code & 0xFF);
}

}  // namespace platform
