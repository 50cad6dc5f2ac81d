// Cost of DOS name lookups in a directory of 10,000 host entries: direct lookups, the cost of one
// directory read in direct lookups, and lookups that need the directory (names stored in lower
// case on the host) with the per-directory cache warm, new names created in that directory, full
// searches with the directory read or its names cached, and searches for one name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/detail/files.h"
#include "platform/testing.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {
constexpr int entries = 10000;

std::string name(int i, bool upper) {
    char buf[16];
    std::snprintf(buf, sizeof buf, upper ? "F%07d.DAT" : "f%07d.dat", i);
    return buf;
}

template <class F>
double per_call_us(int n, F f) {
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) f(i);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
}
}  // namespace

int main() {
    testing::Environment env;
    std::string upper_dir = env.host_dir('C') + "/UPPER", lower_dir = env.host_dir('C') + "/lower";
    ::mkdir(upper_dir.c_str(), 0777);
    ::mkdir(lower_dir.c_str(), 0777);
    for (int i = 0; i < entries; ++i) {
        ::close(::open((upper_dir + "/" + name(i, true)).c_str(), O_CREAT | O_WRONLY, 0644));
        ::close(::open((lower_dir + "/" + name(i, false)).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    // A directory changed within its time stamps' granularity (20 ms) is not kept in the cache.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    struct stat st;
    double stat_us = per_call_us(entries, [&](int i) { ::lstat((upper_dir + "/" + name(i, true)).c_str(), &st); });
    double direct_us = per_call_us(entries, [&](int i) { resolve_path("C:\\UPPER\\" + name(i, false)); });
    // Before any search: a search leaves what it read for the lookups after it.
    double cold_us = per_call_us(1, [&](int) { resolve_path("C:\\LOWER\\" + name(0, true)); });
    auto scan = [&] {
        FindData f;
        for (int r = find_first("C:\\LOWER\\*.*", 0, f); r == 0; r = find_next(f)) {
        }
    };
    // A search reads the directory unless its names are cached and it has not changed since.
    double scan_read_us = per_call_us(20, [&](int) {
        detail::cache_invalidate(lower_dir);
        scan();
    });
    double scan_us = per_call_us(20, [&](int) { scan(); });
    double one_name_us = per_call_us(entries, [&](int i) {
        FindData f;
        find_first("C:\\UPPER\\" + name(i, false), 0, f);
    });
    double warm_us = per_call_us(entries, [&](int i) { resolve_path("C:\\LOWER\\" + name(i, true)); });
    double missing_us = per_call_us(entries, [&](int i) { resolve_path("C:\\LOWER\\X" + std::to_string(i)); });
    // New names created through the layer update the cache instead of reading the directory again.
    long reads_before = detail::lookup_stats().directory_reads;
    double create_us = per_call_us(1000, [&](int i) {
        int h = file_create("C:\\LOWER\\N" + std::to_string(i) + ".DAT");
        if (h >= 0 && file_close(h) != 0) std::abort();
    });
    long create_reads = detail::lookup_stats().directory_reads - reads_before;
    double after_create_us = per_call_us(entries, [&](int i) { resolve_path("C:\\LOWER\\" + name(i, true)); });

    std::printf("directory of %d entries\n", entries);
    std::printf("  host lstat                               %8.2f us\n", stat_us);
    std::printf("  lookup found directly (upper-case host)  %8.2f us\n", direct_us);
    std::printf("  full directory search, directory read    %8.0f us = %.0f direct lookups\n", scan_read_us,
                scan_read_us / direct_us);
    std::printf("  full directory search, names cached      %8.0f us = %.0f direct lookups\n", scan_us,
                scan_us / direct_us);
    std::printf("  search for one name (no wildcards)       %8.2f us\n", one_name_us);
    std::printf("  lookup needing the directory, cold       %8.0f us\n", cold_us);
    std::printf("  lookup needing the directory, cached     %8.2f us\n", warm_us);
    std::printf("  lookup of a missing name, cached         %8.2f us\n", missing_us);
    std::printf("  new file created (1,000 of them)         %8.2f us, %ld directory reads\n", create_us, create_reads);
    std::printf("  lookup needing the directory, after them %8.2f us\n", after_create_us);
    return 0;
}
