// Current directory, disk figures and the printer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/disk.h"
#include "common/safe_file.h"
#include "platform/dos_disk.h"
#include "platform/dos_path.h"
#include "platform/printer.h"

namespace common {

namespace {

// Finds the current directory and the space on a drive, and sends text to the printer. The space
// figures come through a small function object that holds either a drive letter or a directory, so
// the same two calculations serve both. The total is asked for once, while the free figure shares
// the drive-error state with the file operations and repeats its call for as long as the handler
// leaves that state at 1.
char drive_argument(char drive) { return drive == '@' ? 0 : drive; }

long bytes_per_cluster(const platform::DiskFree& f) {
    return static_cast<uint16_t>(static_cast<unsigned>(f.sectors_per_cluster) * f.bytes_per_sector);
}

}  // namespace

std::string current_dir() {
    char drive = platform::current_drive();
    std::optional<std::string> dir = platform::current_directory(drive);
    // Without a directory text the result is just the root, such as "C:\".
    return std::string(1, drive) + ":\\" + dir.value_or("");
}

namespace {

using Figures = std::function<int(platform::DiskFree&)>;

long total_bytes(const Figures& figures) {
    platform::DiskFree f;
    if (figures(f) != 0) return 0;
    return bytes_per_cluster(f) * f.total_clusters;
}

long free_bytes_retry(const Figures& figures) {
    platform::DiskFree f;
    // Cleared before the call, because a value left by an earlier operation would be taken for
    // this one's answer.
    drive_error_set_state(0);
    int rc = figures(f);
    while (drive_error_state() == 1) {
        drive_error_set_state(0);
        // A fresh structure keeps figures of the failed call out of the next one.
        f = platform::DiskFree{};
        rc = figures(f);
    }
    if (drive_error_state() == 27 || rc != 0) return 0;
    return bytes_per_cluster(f) * f.free_clusters;
}

Figures of_drive(char drive) {
    return [drive](platform::DiskFree& f) { return platform::disk_free(drive_argument(drive), f); };
}
Figures of_directory(const std::string& directory) {
    return [directory](platform::DiskFree& f) { return platform::disk_free_at(directory, f); };
}

}  // namespace

long disk_size(char drive) { return total_bytes(of_drive(drive)); }
long disk_free_retry(char drive) { return free_bytes_retry(of_drive(drive)); }
long disk_size_at(const std::string& directory) { return total_bytes(of_directory(directory)); }
long disk_free_retry_at(const std::string& directory) { return free_bytes_retry(of_directory(directory)); }

void print_line(const std::string& text) {
    std::string line = text + "\n\r";
    platform::printer_write(line.data(), line.size());
}

void print_form_feed() {
    const char feed = '\f';
    platform::printer_write(&feed, 1);
}

}  // namespace common
