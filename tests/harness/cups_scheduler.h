// A CUPS scheduler of the test's own: cupsd started in a scratch directory with its own
// configuration, socket, spool and logs, and a capture backend in a private ServerBin that keeps
// every job a queue prints (its bytes, title and queue) as files. Programs reach it through
// CUPS_SERVER (set for the whole test process while the scheduler runs).
//
//     harness::CupsScheduler cups;
//     if (!cups.started()) GTEST_SKIP() << cups.why_not();
//     ASSERT_TRUE(cups.add_queue("dotmatrix"));
//     ... print through "lp dotmatrix" ...
//     ASSERT_TRUE(cups.wait_for_jobs(1));
//     EXPECT_EQ(cups.jobs()[0].bytes, expected);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/scratch_dir.h"

namespace harness {

class CupsScheduler {
public:
    // Starts cupsd and waits until it answers; started() is false when cupsd or the lp, lpr and
    // lpadmin commands are missing or the scheduler does not come up.
    CupsScheduler();
    // Stops the scheduler and restores CUPS_SERVER.
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    bool started() const { return pid_ > 0; }
    // Why it did not start (for GTEST_SKIP).
    const std::string& why_not() const { return why_not_; }

    // A raw queue printing to the capture backend, accepting jobs.
    bool add_queue(const std::string& name);
    // The queue refuses new jobs (cupsreject).
    bool reject(const std::string& name);
    // Ends the scheduler (as one that is not running); the files stay.
    void stop();

    struct Job {
        int id = 0;
        std::string queue, title, bytes;
    };
    // The jobs printed so far, by job number.
    std::vector<Job> jobs() const;
    // Waits until at least n jobs were printed; false when they did not come in time.
    bool wait_for_jobs(std::size_t n, int timeout_ms = 30000) const;
    // The scheduler's error log, for failure messages.
    std::string log() const;

private:
    int run(const std::string& command) const;

    ScratchDir dir_{"qp-cups"};
    std::filesystem::path out_;
    std::string socket_;
    std::string old_server_;
    bool had_server_ = false;
    int pid_ = 0;
    std::string why_not_;
};

}  // namespace harness
