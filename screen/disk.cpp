// Current directory, disk figures, copying a file into a directory, and the printer.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos_disk.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "screen/disk.h"
#include "screen/safe_file.h"
#include "screen/screen.h"
#include "screen/text.h"

namespace {

constexpr std::size_t copy_piece = 16384;

char drive_argument(char drive) { return drive == '@' ? 0 : drive; }

long bytes_per_cluster(const platform::DiskFree& f) {
    return static_cast<uint16_t>(static_cast<unsigned>(f.sectors_per_cluster) * f.bytes_per_sector);
}

// The part of a path after its last "\" or ":".
std::string own_name(const std::string& path) {
    std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string current_dir() {
    char drive = platform::current_drive();
    std::optional<std::string> dir = platform::current_directory(drive);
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
        drive_error_set_state(0);
        f = platform::DiskFree{};
        rc = platform::disk_free(drive_argument(drive), f);
    }
    if (drive_error_state() == 27 || rc != 0) return 0;
    return bytes_per_cluster(f) * f.free_clusters;
}

int copy_file_to_dir(const std::string& directory, const std::string& file_path) {
    std::string target_dir = directory;
    dir_slash(target_dir, true);
    std::string target = target_dir + own_name(file_path);
    // The copy is made under a scratch name and renamed over the target only when it is complete,
    // so a failed copy (a full diskette) leaves an existing target as it was and no partial file.
    std::string scratch = target_dir + "QPCOPY.$$$";

    auto* buffer = static_cast<uint8_t*>(platform::memory_allocate(copy_piece));
    if (buffer == nullptr) return -1;
    int source = safe_open(file_path, platform::open_read);
    if (source < 0) {
        platform::memory_release(buffer);
        return -1;
    }
    drive_error_set_state(0);
    int out = platform::file_create(scratch);
    while (out < 0 && drive_error_state() == 1) {
        drive_error_set_state(0);
        out = platform::file_create(scratch);
    }
    if (out < 0) {
        std::string message = std::string("Unable to open file: ") + platform::error_text(platform::last_error()) + "\r\n";
        platform::file_close(source);
        platform::memory_release(buffer);
        platform::console_write(message);
        wait_key();
        return -1;
    }

    bool failed = false;
    for (;;) {
        long got = safe_read(source, buffer, copy_piece);
        if (got < 0) failed = true;
        if (got <= 0) break;
        long put = safe_write(out, buffer, static_cast<std::size_t>(got));
        if (put != got) {
            failed = true;
            break;
        }
    }
    platform::file_close(source);
    if (platform::file_close(out) != 0) failed = true;
    platform::memory_release(buffer);
    if (!failed && platform::file_replace(scratch, target) != 0) failed = true;
    if (failed) {
        platform::file_delete(scratch);
        return -1;
    }
    return 0;
}

void print_line(const std::string& text) {
    std::string line = text + "\n\r";
    platform::printer_write(line.data(), line.size());
}

void print_form_feed() {
    const char feed = '\f';
    platform::printer_write(&feed, 1);
}
