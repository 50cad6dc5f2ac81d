// bench_close_progress: how soon the user sees a FormSet close of 1,000 forms at work.
//
// Runs `qpmain 0` on a pseudo-terminal in a forms directory of 1,000 catalogued forms (1-16 KB
// each) under /tmp, opens the second command page (F10), chooses F3 Close FormSet, types a name
// and times from the Enter to the first byte on the terminal, to the closing message line
// ("Closing Current FormSet now") and to the form list drawn again after the close. Repeats, and
// reports the medians.
//
//   bench_close_progress [RUNS]        (default 5)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pty_program.h"
#include "suite/catalogue/catalogue_record.h"

namespace fs = std::filesystem;
using namespace bench_pty;
using namespace catalogue;

namespace {

constexpr int forms_count = 1000;

void make_forms(const fs::path& dir) {
    std::string catalogue;
    for (int i = 0; i < forms_count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d", i);
        std::string text;
        const std::size_t size = 1024 + (static_cast<std::size_t>(i) * 7919u) % (15 * 1024);
        while (text.size() < size) text += "   Customer: ____________________   Amount: " + std::to_string(i) + "\r\n";
        text.resize(size);
        std::ofstream(dir / (std::string(name) + ".FRM"), std::ios::binary) << text;
        const CatalogueRecord r = record_new(name, 20, 78, "94/01/01", "94/12/01");
        catalogue.append(reinterpret_cast<const char*>(r.bytes), record_size);
    }
    std::ofstream(dir / "QUILLPAD.DAT", std::ios::binary) << catalogue;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Times {
    double first_byte = -1, message = -1, done = -1;
};

Times run_close(const fs::path& dir, const std::vector<std::string>& environment) {
    Times t;
    int fd = -1;
    const pid_t pid = spawn(QP_QPMAIN_PATH, {"0"}, dir.string(), fd, environment);
    if (pid < 0) return t;
    std::string out;
    const auto send = [&](const std::string& bytes) { return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()); };
    // Each step waits for the screen it leads to (the texts as the renderer sends them).
    const struct {
        const char* wait_for;
        const char* then_send;
    } steps[] = {{"F1 Load Form & Edit", "\x1b[21~"}, {"Reorganize Forms", "\x1bOR"},
                 {"Closed FormSet", "BENCH"}};
    bool ok = true;
    for (const auto& step : steps) {
        ok = wait_for_output(fd, out, {step.wait_for}, Clock::now()) >= 0 && send(step.then_send);
        if (!ok) {
            std::fprintf(stderr, "no \"%s\" on the terminal; the last bytes were:\n%s\n", step.wait_for,
                         out.substr(out.size() > 600 ? out.size() - 600 : 0).c_str());
            break;
        }
    }
    for (std::size_t before = 0; ok && before != out.size();) {
        before = out.size();
        if (!read_some(fd, out, 100)) break;
    }
    if (ok) {
        const std::size_t from = out.size();
        const auto enter = Clock::now();
        ok = send("\r");
        while (ok && out.size() == from && ms_since(enter) < 30000)
            if (!read_some(fd, out, 1)) break;
        if (out.size() > from) t.first_byte = ms_since(enter);
        // The closing message counts only while the close is still at work.
        const auto closed = [&] { return fs::exists(dir / "BENCH.SET") && !fs::exists(dir / "QUILLPAD.DAT"); };
        while (ms_since(enter) < 30000 && !closed()) {
            if (t.message < 0 && out.find("Closing", from) != std::string::npos) t.message = ms_since(enter);
            read_some(fd, out, 1);
        }
        t.done = ms_since(enter);
    }
    kill(pid, SIGTERM);
    finish(pid, fd, out);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/qp-close-progress-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path scratch = tmpl, dir = scratch / "forms";
    // The suite's own configuration and diskette folders stay in the scratch directory.
    const std::vector<std::string> environment{"QUILLPAD_CONFIG=" + (scratch / "none.conf").string(),
                                               "XDG_DATA_HOME=" + (scratch / "data").string(),
                                               "XDG_CONFIG_HOME=" + (scratch / "config").string()};
    std::vector<double> first, message, done;
    for (int i = 0; i < runs; ++i) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        make_forms(dir);
        const Times t = run_close(dir, environment);
        if (t.first_byte < 0) {
            std::fprintf(stderr, "run %d: nothing reached the terminal after the Enter\n", i);
            continue;
        }
        first.push_back(t.first_byte);
        if (t.message >= 0) message.push_back(t.message);
        done.push_back(t.done);
    }
    fs::remove_all(scratch);
    std::printf("FormSet close of %d forms in %s, medians of %zu runs, from the Enter:\n", forms_count, tmpl,
                first.size());
    std::printf("  first byte on the terminal        %8.1f ms\n", median(first));
    if (message.empty())
        std::printf("  \"Closing Current FormSet now\"     never on the terminal\n");
    else
        std::printf("  \"Closing Current FormSet now\"     %8.1f ms (in %zu runs)\n", median(message), message.size());
    std::printf("  the close done                    %8.1f ms\n", median(done));
    return first.size() == static_cast<std::size_t>(runs) ? 0 : 1;
}
