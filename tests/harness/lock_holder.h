// Another user's program holding locks, for the tests of the suite's locks: the lock_holder test
// program (tests/platform/lock_holder.cpp) run with pipes on its standard input and output.
#pragma once

#include <string>
#include <vector>

namespace harness {

class LockHolder {
public:
    // Runs program with the arguments and waits until it said "held" (holding() then) or ended.
    LockHolder(const std::string& program, const std::vector<std::string>& arguments);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return holding_; }
    int pid() const { return pid_; }
    // Tells it to let go (its standard input ends); with wait, until it has ended.
    void release(bool wait = true);
    // Kills it (SIGKILL) and waits until it has ended.
    void kill();

private:
    void reap();
    int pid_ = -1;
    int to_child_ = -1;
    bool holding_ = false;
};

// Runs the program to its end and gives the line it wrote ("busy", "free").
std::string lock_holder_answer(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace harness
