// Disk figures from statvfs, in the 16-bit fields of DOS function 36h.
#include "platform/dos_disk.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "platform/detail/files.h"

namespace platform {

using namespace detail;

namespace {

bool at_or_below(const std::string& path, const std::string& dir) {
    if (path.compare(0, dir.size(), dir) != 0) return false;
    return path.size() == dir.size() || dir == "/" || path[dir.size()] == '/';
}

// The figures of the file system that holds host_dir, a directory of drive d (at or below its
// host root). A directory that no longer exists is measured at the nearest one above it.
int figures_at(char d, std::string host_dir, DiskFree& out) {
    const std::string root = *drive_entry(d).host;
    struct statvfs vfs {};
    for (;;) {
        if (!drive_gate(d, false)) return last_error() == err_invalid_drive ? err_invalid_drive : err_not_ready;
        if (no_eintr([&] { return ::statvfs(host_dir.c_str(), &vfs); }) == 0) break;
        if ((errno == ENOENT || errno == ENOTDIR) && host_dir != root && at_or_below(host_dir, root)) {
            host_dir = host_parent(host_dir);
            continue;
        }
        if (!host_failure(d, errno)) return last_error();
    }
    unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    unsigned long long total_bytes = static_cast<unsigned long long>(vfs.f_blocks) * unit;
    unsigned long long free_bytes = static_cast<unsigned long long>(vfs.f_bavail) * unit;
    const FaultPlan& plan = fault_plan();
    if (plan.small_disk && at_or_below(host_dir, plan.small_disk->host_dir)) {
        total_bytes = plan.small_disk->total_bytes;
        free_bytes = std::min<unsigned long long>(plan.small_disk->free_bytes, total_bytes);
    } else if (plan.free_bytes) {
        free_bytes = *plan.free_bytes;
        total_bytes = std::max(total_bytes, free_bytes);
    }
    // 512-byte sectors; clusters grow up to 64 sectors while the count does not fit 16 bits.
    unsigned long long sectors = total_bytes / 512;
    unsigned long long per_cluster = 1;
    while (sectors / per_cluster > 0xFFFF && per_cluster < 64) per_cluster *= 2;
    out.bytes_per_sector = 512;
    out.sectors_per_cluster = static_cast<uint16_t>(per_cluster);
    out.total_clusters = static_cast<uint16_t>(std::min(sectors / per_cluster, 0xFFFFULL));
    out.free_clusters = static_cast<uint16_t>(std::min(free_bytes / 512 / per_cluster, 0xFFFFULL));
    set_last_error(0);
    return 0;
}

// The figures of the file system that holds a directory: the nearest directory of the path, or
// above it, that exists inside the drive.
int figures_of(DosPath p, DiskFree& out) {
    if (!drive_gate(p.drive, false)) return last_error() == err_invalid_drive ? err_invalid_drive : err_not_ready;
    std::optional<std::string> host = resolve_parsed(p, Resolve::existing);
    while (!(host && host_is_directory(*host)) && !p.parts.empty()) {
        p.parts.pop_back();
        host = resolve_parsed(p, Resolve::existing);
    }
    return figures_at(p.drive, host && host_is_directory(*host) ? *host : *drive_entry(p.drive).host, out);
}

}  // namespace

int disk_free(char drive, DiskFree& out) {
    out = DiskFree{};
    if (fault_call()) return last_error();
    char d = drive_letter(drive);
    if (d == '\0' || !drive_entry(d).host) {
        set_last_error(err_invalid_drive);
        return err_invalid_drive;
    }
    return figures_of(DosPath{d, drive_entry(d).cwd}, out);
}

int disk_free_at(const std::string& dos_directory, DiskFree& out) {
    out = DiskFree{};
    if (fault_call()) return last_error();
    DosPath p;
    if (!parse_path(dos_directory, p)) return last_error();
    return figures_of(std::move(p), out);
}

long long disk_free_bytes(char drive) {
    DiskFree f;
    if (disk_free(drive, f) != 0) return -1;
    return static_cast<long long>(f.sectors_per_cluster) * f.bytes_per_sector * f.free_clusters;
}

}  // namespace platform
