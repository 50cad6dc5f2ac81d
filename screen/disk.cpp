// Current directory, disk figures and the printer.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos_disk.h"
#include "platform/dos_path.h"
#include "platform/printer.h"
#include "screen/disk.h"
#include "screen/safe_file.h"

namespace {

// Drive figures come from the platform's free-space query: cluster size times cluster count gives
// bytes, and a failed query gives 0. Printer output goes straight to the platform without
// buffering here.
char drive_argument(char drive) { return drive == '@' ? 0 : drive; }

long bytes_per_cluster(const platform::DiskFree& f) {
    return static_cast<uint16_t>(static_cast<unsigned>(f.sectors_per_cluster) * f.bytes_per_sector);
}

}  // namespace

std::string current_dir() {
    char drive = platform::current_drive();
    std::optional<std::string> dir = platform::current_directory(drive);
    // When the directory cannot be read the result is just the root, such as "C:\".
    return std::string(1, drive) + ":\\" + dir.value_or("");
}

long disk_size(char drive) {
    platform::DiskFree f;
    if (platform::disk_free(drive_argument(drive), f) != 0) return 0;
    return bytes_per_cluster(f) * f.total_clusters;
}

long disk_free_retry(char drive) {
    platform::DiskFree f;
    drive_error_set_state(0);
    int rc = platform::disk_free(drive_argument(drive), f);
    while (drive_error_state() == 1) {
        // Cleared before each attempt, because a 1 left standing would keep the loop going after a
        // successful query. The figures are reset too, so nothing from the failed attempt is
        // carried over.
        drive_error_set_state(0);
        f = platform::DiskFree{};
        rc = platform::disk_free(drive_argument(drive), f);
    }
    if (drive_error_state() == 27 || rc != 0) return 0;
    return bytes_per_cluster(f) * f.free_clusters;
}

void print_line(const std::string& text) {
    std::string line = text + "\n\r";
    platform::printer_write(line.data(), line.size());
}

void print_form_feed() {
    const char feed = '\f';
    platform::printer_write(&feed, 1);
}
