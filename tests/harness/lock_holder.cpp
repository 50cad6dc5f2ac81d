/*
 * Forks a program with one pipe on its standard input and another on its standard output, and
 * takes the first line it prints as its answer. LockHolder keeps the write end of the input pipe
 * open for as long as the program should hold on, and closing that end is the request to let go.
 * lock_holder_answer closes it at once and gives the line back.
 */
#include "tests/harness/lock_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace harness {

namespace {

// Starts the program with its standard input and output on pipes: its pid, or -1.
int start(const std::string& program, const std::vector<std::string>& arguments, int& to_child, int& from_child) {
    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of other programs the test starts: a stray copy of
    // the write end would stop the holder from seeing its input end. dup2 leaves the flag off the
    // copies on 0 and 1.
    if (::pipe2(in, O_CLOEXEC) != 0) return -1;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    // argv points into these strings, so the vector has to be complete before the pointers are
    // taken.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child = in[1];
    from_child = out[0];
    if (pid < 0) {
        ::close(to_child);
        ::close(from_child);
        return -1;
    }
    return pid;
}

// The first line the program writes ("" when it ends without one).
std::string first_line(int from_child) {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = ::read(from_child, &c, 1);
        if (n == 1 && c != '\n') line += c;
        if (n == 1 && c == '\n') break;
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    return line;
}

}  // namespace

LockHolder::LockHolder(const std::string& program, const std::vector<std::string>& arguments) {
    int from_child = -1;
    pid_ = start(program, arguments, to_child_, from_child);
    if (pid_ < 0) return;
    holding_ = first_line(from_child) == "held";
    ::close(from_child);
}

LockHolder::~LockHolder() {
    if (pid_ > 0) kill();
}

void LockHolder::reap() {
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Marks the process as collected, so that a later kill or the destructor does not signal a pid
    // the system may have given away again.
    pid_ = -1;
    holding_ = false;
}

void LockHolder::release(bool wait) {
    if (to_child_ >= 0) ::close(to_child_);
    to_child_ = -1;
    if (wait && pid_ > 0) reap();
}

void LockHolder::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
    // Closes only the input pipe, as reap() has already reset pid_.
    release(false);
}

std::string lock_holder_answer(const std::string& program, const std::vector<std::string>& arguments) {
    int to_child = -1, from_child = -1;
    const int pid = start(program, arguments, to_child, from_child);
    if (pid < 0) return {};
    ::close(to_child);
    const std::string line = first_line(from_child);
    ::close(from_child);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return line;
}

}  // namespace harness
