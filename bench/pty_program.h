// A program run on a pseudo-terminal of 80 by 25, as the benchmarks that time what reaches the
// terminal run them: start it, read what it writes, wait for texts, collect its exit status.
#pragma once

#include <pty.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench_pty {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts path with its arguments in directory on a new pseudo-terminal (TERM=xterm-256color,
// LANG=C.UTF-8, and the environment given as NAME=value); the child's pid, the master in master_fd.
inline pid_t spawn(const std::string& path, const std::vector<std::string>& args, const std::string& directory,
                   int& master_fd, const std::vector<std::string>& environment = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = forkpty(&master_fd, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Reads what is there within timeout_ms; false at the end of the output.
inline bool read_some(int fd, std::string& out, int timeout_ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    const int ready = select(fd + 1, &set, nullptr, nullptr, &tv);
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buffer[8192];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Drains the master until the child has gone and collects its status. The child is looked for
// every millisecond: the end of the output on the master is reported only some milliseconds after
// the child has ended (the kernel hangs the terminal up asynchronously).
inline int finish(pid_t pid, int fd, std::string& out) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            close(fd);
            return status;
        }
        if (!read_some(fd, out, 1)) {
            waitpid(pid, &status, 0);
            close(fd);
            return status;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    close(fd);
    return status;
}

// Reads until every text has arrived in out after position from: the time since start, or -1 when
// they did not come within timeout_s.
inline double wait_for_output(int fd, std::string& out, const std::vector<std::string>& texts,
                              Clock::time_point start, std::size_t from = 0, int timeout_s = 10) {
    const auto deadline = start + std::chrono::seconds(timeout_s);
    while (Clock::now() < deadline) {
        bool all = true;
        for (const auto& text : texts) all = all && out.find(text, from) != std::string::npos;
        if (all) return ms_since(start);
        if (!read_some(fd, out, 10)) break;
    }
    return -1;
}

}  // namespace bench_pty
