// The file commands on a forms directory whose parent another process keeps changing, as the
// places users keep their files ($HOME, ~/.local/share, /tmp) change all the time: FormSet close and
// open, backup and restore of 200 catalogued forms, and a copy of 90 forms, each beside `cp -r`
// (`cp` for the copy) of the same files timed in the same round, once with the parent quiet and once
// while a second process creates and deletes a file in it every 100 ms (or every PERIOD ms).
//
// The forms directory is C:\HOME\ANN\WORK\FORMS, its host directories in lower case (as the user's
// own are), so the DOS names on the way are found without regard to case; the parent `work` holds
// 500 other files. "forced write" is what forcing the FormSet to disk costs alone (a file of its
// size written, fsync'd, renamed, its directory fsync'd), set beside the close. Each quiet round
// follows two seconds without a change of the parent, long enough for any directory cache to take
// the parent as settled.
//
//   bench_busy_parent [PERIOD_MS] [ROUNDS]    (defaults 100 and 5)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/form_text.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "screen/keys.h"
#include "suite/catalogue/catalogue_record.h"
#include "suite/manager/backup.h"
#include "suite/manager/formsets.h"
#include "suite/manager/screen_prompts.h"
#include "suite/manager/transfer.h"
#include "suite/setup/handoff_files.h"

using namespace screen;
using namespace catalogue;
using namespace manager;

using Clock = std::chrono::steady_clock;
namespace pt = platform::testing;
namespace fs = std::filesystem;

namespace {

constexpr int forms_count = 200, copied_count = 90;

std::string form_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    return name;
}

void keys(std::initializer_list<int> codes) {
    for (int c : codes) pt::keys_push(platform::Key{static_cast<uint8_t>(c), 0});
}

double seconds(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    try {
        f();
    } catch (const pt::KeysExhausted&) {
        std::fprintf(stderr, "a step asked for a key it was not given:\n%s", pt::screen_dump().c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::abort();
}

// What forcing a file of size bytes to disk costs on this file system, as a close forces its set:
// written to a new file, fsync, renamed, the directory fsync'd.
void forced_write(const std::string& dir, std::size_t size) {
    const std::string scratch = dir + "/.forced", target = dir + "/FORCED";
    const std::string bytes(size, 'x');
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(scratch.c_str(), target.c_str()) != 0) std::abort();
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(d);
    ::close(d);
}

// A process that creates and deletes a file in dir every period_ms until it is stopped: a shell
// of its own (a fork of this process would share its memory copy-on-write, and every page this
// process then writes would be copied), started with vfork: a fork, even one that runs a program
// at once, write-protects every page of this process, and the steps timed after it would pay a
// fault for each page they write.
pid_t start_busy(const std::string& dir, int period_ms) {
    const std::string period = std::to_string(period_ms / 1000.0);
    const char* const script =
        "i=0; while :; do f=\"$0/tmp$((i / 2 % 4))\"; if [ $((i % 2)) -eq 0 ]; then echo $i > \"$f\"; "
        "else rm -f \"$f\"; fi; i=$((i + 1)); sleep \"$1\"; done";
    const pid_t pid = ::vfork();
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::execl("/bin/sh", "sh", "-c", script, dir.c_str(), period.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

void stop_busy(pid_t pid) {
    ::kill(-pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int period_ms = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    pt::Environment env;
    const std::string work = env.host_dir('C') + "/home/ann/work";
    const std::string forms = work + "/forms";
    // The references and the copy's destination are elsewhere, so a quiet parent stays quiet.
    const std::string copy = env.host_dir('C') + "/ref/copy", copied = env.host_dir('C') + "/ref/COPIED";
    fs::create_directories(env.host_dir('C') + "/ref");
    fs::create_directories(forms);
    for (int i = 0; i < 500; ++i) std::ofstream(work + "/note" + std::to_string(i) + ".txt") << i;
    std::string catalogue;
    std::size_t total = 0;
    std::vector<std::string> names;
    for (int i = 0; i < forms_count; ++i) {
        const std::string name = form_name(i);
        const std::string text = form_text(static_cast<unsigned>(i), 1024 + (static_cast<unsigned>(i) * 7919u) % (59 * 1024));
        std::ofstream(forms + "/" + name + ".FRM", std::ios::binary) << text;
        total += text.size();
        const CatalogueRecord r = record_new(name, 20, 78, "94/01/01", "94/12/01");
        catalogue.append(reinterpret_cast<const char*>(r.bytes), record_size);
        if (i < copied_count) names.push_back(name);
    }
    std::ofstream(forms + "/QUILLPAD.DAT", std::ios::binary) << catalogue;
    total += catalogue.size();
    std::string copied_files;
    for (const std::string& n : names) copied_files += " " + forms + "/" + n + ".FRM";

    const std::string dir = "C:\\HOME\\ANN\\WORK\\FORMS\\";
    // The operations answered on the screen, by the keys pushed before each run.
    const Prompts prompts = screen_prompts();
    // The time of each step per condition (0 quiet, 1 busy), over the rounds.
    std::map<std::string, std::vector<double>> times[2];
    for (int round = 0; round < rounds; ++round) {
        for (int busy = 0; busy < 2; ++busy) {
            // Quiet means quiet for a while: two seconds since the last change of the parent.
            if (!busy) ::usleep(2100 * 1000);
            const pid_t busy_pid = busy ? start_busy(work, period_ms) : 0;
            auto& t = times[busy];
            fs::remove_all(copy);
            t["cp -r"].push_back(seconds([&] { shell("cp -r " + forms + " " + copy); }));
            fs::remove_all(copied);
            fs::create_directory(copied);
            t["cp"].push_back(seconds([&] { shell("cp" + copied_files + " " + copied); }));
            fs::remove_all(copied);

            // The second close of a round onwards replaces the set, after its question.
            pt::keys_push_text("BENCH");
            keys({key_enter});
            if (fs::exists(forms + "/BENCH.SET")) keys({'Y', key_enter});
            t["close"].push_back(seconds([&] { static_cast<void>(formset_close(dir, prompts)); }));
            const std::size_t set_size = fs::file_size(forms + "/BENCH.SET");
            t["forced write"].push_back(seconds([&] { forced_write(env.host_dir('C') + "/ref", set_size); }));
            t["open"].push_back(seconds([&] { static_cast<void>(formset_open(dir, "BENCH", prompts)); }));

            for (const auto& e : fs::directory_iterator(env.host_dir('A'))) fs::remove_all(e.path());
            keys({'Y', key_enter, 'C', 'A', key_enter, 'C'});
            t["backup"].push_back(seconds([&] { static_cast<void>(backup_forms(dir, prompts)); }));
            // Emptied by hand, as a user would before a restore; the restore comes a moment later
            // (a directory another program changed within the last 20 ms is read for each name).
            for (const auto& e : fs::directory_iterator(forms)) fs::remove(e.path());
            ::usleep(30 * 1000);
            keys({'A', key_enter, 'C'});
            t["restore"].push_back(seconds([&] { static_cast<void>(restore_forms(dir, prompts)); }));

            if (setup::transfer_write_list(names) != 0) std::abort();
            pt::keys_push_text("C:\\REF\\COPIED");
            keys({key_enter});
            t["copy"].push_back(seconds([&] { static_cast<void>(forms_transfer(TransferKind::copy, dir, prompts)); }));
            if (!fs::exists(copied + "/QUILLPAD.DAT")) {
                std::fprintf(stderr, "a step did not do its work:\n%s", pt::screen_dump().c_str());
                shell("ls " + forms + " | head; ls " + copied + " | head");
                return 1;
            }
            if (busy) stop_busy(busy_pid);
        }
    }
    if (pt::keys_left() != 0) {
        std::fprintf(stderr, "%zu keys were not read: a step asked something unexpected\n", pt::keys_left());
        return 1;
    }

    std::printf("%d forms, %.2f MB; parent changed every %d ms when busy; medians of %d rounds\n", forms_count,
                static_cast<double>(total) / 1e6, period_ms, rounds);
    std::printf("  %-26s %10s %10s %8s\n", "step", "quiet", "busy", "busy/quiet");
    const auto line = [&](const std::string& step, const std::string& reference) {
        const double q = median(times[0][step]), b = median(times[1][step]);
        std::printf("  %-26s %7.1f ms %7.1f ms %7.2fx", step.c_str(), q * 1e3, b * 1e3, b / q);
        if (!reference.empty())
            std::printf("   %.2fx / %.2fx %s", q / median(times[0][reference]), b / median(times[1][reference]),
                        reference.c_str());
        std::printf("\n");
    };
    line("cp -r", "");
    line("cp", "");
    line("close", "cp -r");
    line("forced write", "close");
    line("open", "cp -r");
    line("backup", "cp -r");
    line("restore", "cp -r");
    std::printf("  (copy: %d forms)\n", copied_count);
    line("copy", "cp");
    return 0;
}
