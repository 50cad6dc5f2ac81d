/*
 * Runs test code in forked children and gathers what each one wrote and how it ended. Each child
 * gets the write end of a pipe of its own; the parent keeps the read end, collects text until end
 * of file, and only then reaps the child with waitpid. End of file comes once no process holds the
 * write end, so the parent closes its copy right after the fork.
 */
#include "tests/harness/child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace harness {

ChildEnd run_in_child(const std::function<int(int)>& f) {
    ChildEnd end;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return end;
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return end;
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::_exit(f(pipe_fds[1]));
    }
    ::close(pipe_fds[1]);
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0) {
            end.said.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // At most one of these two holds: a child that exits keeps signal 0, and one killed by a
    // signal keeps exit_code -1.
    if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

std::vector<ChildEnd> run_in_children(int n, const std::function<int(int, int)>& f) {
    std::vector<ChildEnd> ends(static_cast<std::size_t>(n));
    std::vector<pid_t> pids;
    std::vector<pollfd> reading;
    std::fflush(nullptr);
    for (int i = 0; i < n; ++i) {
        int pipe_fds[2];
        // A failed pipe or fork ends the starting of children, but those already running are still
        // read and reaped. The entries after them keep exit_code -1 and signal 0.
        if (::pipe(pipe_fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipe_fds[0]);
            // A later child inherits the read ends of its earlier siblings and drops them here.
            for (const pollfd& p : reading) ::close(p.fd);
            ::_exit(f(i, pipe_fds[1]));
        }
        ::close(pipe_fds[1]);
        if (pid < 0) {
            ::close(pipe_fds[0]);
            break;
        }
        pids.push_back(pid);
        reading.push_back({pipe_fds[0], POLLIN, 0});
    }
    // Every pipe is read while the children run, so none waits on a full pipe.
    for (std::size_t open = reading.size(); open > 0;) {
        if (::poll(reading.data(), reading.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < reading.size(); ++i) {
            if (reading[i].fd < 0 || reading[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(reading[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                ends[i].said.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(reading[i].fd);
                // poll skips negative descriptors, so a finished pipe stays in its slot and index
                // i goes on meaning child i in reading, pids and ends.
                reading[i].fd = -1;
                --open;
            }
        }
    }
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        while (::waitpid(pids[i], &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) ends[i].exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) ends[i].signal = WTERMSIG(status);
    }
    return ends;
}

void tell_parent(int descriptor, const std::string& text) {
    // write may take only part of the text, so the loop goes on from the first byte not yet
    // written.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(descriptor, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            return;
        }
    }
}

}  // namespace harness
