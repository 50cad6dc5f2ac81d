// FormSets and backups on a forms directory of 200 catalogued text forms (1-60 KB each, runs of
// blanks, box lines and CR LF, about 6 MB): close, open, backup to a directory-backed A: and
// restore, timed beside cp -r of the same files and tar cf + gzip -1 in the same run. Throughput is
// the forms' bytes over the time; the FormSet's size is set beside gzip's.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/form_text.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "screen/keys.h"
#include "suite/catalogue/catalogue_record.h"
#include "suite/manager/backup.h"
#include "suite/manager/formsets.h"
#include "suite/manager/screen_prompts.h"

using namespace screen;
using namespace catalogue;
using namespace manager;

using Clock = std::chrono::steady_clock;
namespace pt = platform::testing;

namespace {

void keys(std::initializer_list<int> codes) {
    for (int c : codes) pt::keys_push(platform::Key{static_cast<uint8_t>(c), 0});
}

// A directory another program changed within the last 20 ms is read again for each name looked up
// in it; the user's next command comes later than that.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

double seconds(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

template <class F>
double median(int runs, F f) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) v.push_back(seconds(f));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    pt::Environment env;
    const std::string host = env.host_dir('C');
    const std::string forms = host + "/FORMS";
    std::filesystem::create_directory(forms);
    std::string catalogue;
    std::size_t total = 0;
    for (unsigned i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03u", i);
        const std::string text = form_text(i, 1024 + (i * 7919u) % (59 * 1024));
        std::ofstream(forms + "/" + name + ".FRM", std::ios::binary) << text;
        total += text.size();
        const CatalogueRecord r = record_new(name, 20, 78, "94/01/01", "94/12/01");
        catalogue.append(reinterpret_cast<const char*>(r.bytes), record_size);
    }
    std::ofstream(forms + "/QUILLPAD.DAT", std::ios::binary) << catalogue;
    total += catalogue.size();
    const double mb = static_cast<double>(total) / 1e6;
    const int runs = 5;

    const std::string copy = host + "/COPY", tarball = host + "/forms.tar";
    const double cp_s = median(runs, [&] {
        std::filesystem::remove_all(copy);
        if (std::system(("cp -r " + forms + " " + copy).c_str()) != 0) std::abort();
    });
    double gz_s = median(runs, [&] {
        std::filesystem::remove(tarball + ".gz");
        if (std::system(("tar cf " + tarball + " -C " + host + " FORMS && gzip -1 " + tarball).c_str()) != 0) std::abort();
    });
    const double gz_size = static_cast<double>(std::filesystem::file_size(tarball + ".gz"));
    std::filesystem::remove_all(copy);

    const std::string dir = "C:\\FORMS\\";
    // The operations answered on the screen, by the keys pushed before each run.
    const Prompts prompts = screen_prompts();
    std::vector<double> close_s, open_s;
    for (int i = 0; i < runs; ++i) {
        pt::keys_push_text("BENCH");
        keys({key_enter, 'Y', key_enter});
        settle();
        close_s.push_back(seconds([&] { static_cast<void>(formset_close(dir, prompts)); }));
        open_s.push_back(seconds([&] { static_cast<void>(formset_open(dir, "BENCH", prompts)); }));
    }
    std::sort(close_s.begin(), close_s.end());
    std::sort(open_s.begin(), open_s.end());
    const double set_size = static_cast<double>(std::filesystem::file_size(forms + "/BENCH.SET"));

    std::vector<double> backups;
    for (int i = 0; i < runs; ++i) {
        keys({'Y', key_enter, 'C', 'A', key_enter, 'C', 'Y'});
        settle();
        backups.push_back(seconds([&] { static_cast<void>(backup_forms(dir, prompts)); }));
    }
    std::sort(backups.begin(), backups.end());
    const double backup_s = backups[runs / 2];
    // Restore into an empty forms directory (each file new), and over the files in place.
    std::vector<double> fresh_s;
    for (int i = 0; i < runs; ++i) {
        std::filesystem::remove_all(forms);
        std::filesystem::create_directory(forms);
        keys({'A', key_enter, 'C'});
        fresh_s.push_back(seconds([&] { static_cast<void>(restore_forms(dir, prompts)); }));
    }
    std::sort(fresh_s.begin(), fresh_s.end());
    const double restore_s = fresh_s[runs / 2];
    const double over_s = median(runs, [&] {
        keys({'N', key_enter, 'A', key_enter, 'C'});
        static_cast<void>(restore_forms(dir, prompts));
    });

    std::printf("200 forms, %.2f MB, medians of %d runs\n", mb, runs);
    std::printf("  %-28s %8.1f ms  %7.1f MB/s\n", "cp -r", cp_s * 1e3, mb / cp_s);
    std::printf("  %-28s %8.1f ms  %7.1f MB/s  ratio %.3f\n", "tar cf + gzip -1", gz_s * 1e3, mb / gz_s, gz_size / static_cast<double>(total));
    const auto line = [&](const char* what, double s) {
        std::printf("  %-28s %8.1f ms  %7.1f MB/s  (%.2fx cp)\n", what, s * 1e3, mb / s, cp_s / s);
    };
    line("FormSet close", close_s[runs / 2]);
    std::printf("  %-28s %11s  ratio %.3f\n", "", "", set_size / static_cast<double>(total));
    line("FormSet open", open_s[runs / 2]);
    line("backup to A:", backup_s);
    line("restore from A:", restore_s);
    line("restore over the same files", over_s);
    return 0;
}
