// bench_qpmain_start: how long the user waits for the main menu each time the launcher starts
// qpmain.
//
// Runs `qpmain 2` on a pseudo-terminal of 80 by 25 in the demo suite directory, waits until the
// main menu is completely drawn (the last item and the status bar have arrived), sends Esc and
// waits for the exit; repeats, and reports the medians beside the start of a trivial C++ program
// run the same way in the same process. Both are timed to the same end point: their output on the
// terminal (the trivial program prints a marker), not their exit, which also holds the
// pseudo-terminal's hang-up.
//
//   bench_qpmain_start [RUNS]        (default 30)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pty_program.h"

namespace {

using namespace bench_pty;

struct Run {
    double drawn_ms = -1;  // until the menu was on the terminal
    double total_ms = -1;  // until the program had ended
    int status = -1;
};

pid_t spawn(const char* path, const char* argument, int& master_fd) {
    return bench_pty::spawn(path, argument ? std::vector<std::string>{argument} : std::vector<std::string>{},
                            QP_SUITE_DIR, master_fd);
}

Run run_qpmain() {
    Run run;
    int fd = -1;
    const auto start = Clock::now();
    const pid_t pid = spawn(QP_QPMAIN_PATH, "2", fd);
    if (pid < 0) return run;
    std::string out;
    run.drawn_ms = wait_for_output(fd, out, {"F5 KEST Product Information", "ESC=Exit"}, start);
    if (run.drawn_ms >= 0) {
        const char esc = 27;
        if (write(fd, &esc, 1) != 1) run.drawn_ms = -1;
    }
    run.status = finish(pid, fd, out);
    run.total_ms = ms_since(start);
    if (run.drawn_ms < 0) {
        std::fprintf(stderr, "qpmain did not draw the main menu; it wrote %zu bytes:\n%s\n", out.size(),
                     out.substr(0, 400).c_str());
    }
    return run;
}

Run run_trivial() {
    Run run;
    int fd = -1;
    const auto start = Clock::now();
    const pid_t pid = spawn(QP_TRIVIAL_PATH, nullptr, fd);
    if (pid < 0) return run;
    std::string out;
    run.drawn_ms = wait_for_output(fd, out, {QP_TRIVIAL_MARKER}, start);
    run.status = finish(pid, fd, out);
    run.total_ms = ms_since(start);
    return run;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::vector<double> trivial, trivial_total, drawn, total;
    int failures = 0;
    // Interleaved, so both see the same machine load; one warm-up run of each first.
    run_trivial();
    run_qpmain();
    for (int i = 0; i < runs; ++i) {
        const Run t = run_trivial();
        if (t.drawn_ms >= 0 && WIFEXITED(t.status) && WEXITSTATUS(t.status) == 0) {
            trivial.push_back(t.drawn_ms);
            trivial_total.push_back(t.total_ms);
        }
        const Run q = run_qpmain();
        if (q.drawn_ms >= 0 && WIFEXITED(q.status) && WEXITSTATUS(q.status) == 27) {
            drawn.push_back(q.drawn_ms);
            total.push_back(q.total_ms);
        } else {
            ++failures;
        }
    }
    const double t = median(trivial), d = median(drawn);
    std::printf("runs: %d (qpmain failures: %d)\n", runs, failures);
    std::printf("trivial C++ program, start to its marker:  median %7.2f ms\n", t);
    std::printf("qpmain 2, start to main menu drawn:        median %7.2f ms  (%.1fx the trivial start)\n", d,
                t > 0 ? d / t : 0.0);
    std::printf("trivial C++ program, start to exit:        median %7.2f ms\n", median(trivial_total));
    std::printf("qpmain 2, start to exit after Esc:         median %7.2f ms\n", median(total));
    return failures == 0 ? 0 : 1;
}
