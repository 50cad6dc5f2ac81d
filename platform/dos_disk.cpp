// Disk figures from statvfs, in the 16-bit fields of DOS function 36h.
#include "platform/dos_disk.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "platform/detail/files.h"

namespace platform {

using namespace detail;

// Reports a drive's size and free space as cluster counts that fit 16 bits, taken from the host
// file system unless the fault plan sets the free bytes. The drive has to pass the gate before
// each statvfs attempt, and a retry from the critical-error hook starts with the gate again. The
// byte count is multiplied out from the same rounded and capped figures, so the two calls agree.
int disk_free(char drive, DiskFree& out) {
    out = DiskFree{};
    if (fault_call()) return last_error();
    char d = drive_letter(drive);
    if (d == '\0' || !drive_entry(d).host) {
        set_last_error(err_invalid_drive);
        return err_invalid_drive;
    }
    struct statvfs vfs {};
    for (;;) {
        if (!drive_gate(d, false)) {
            int code = last_error() == err_invalid_drive ? err_invalid_drive : err_not_ready;
            return code;
        }
        if (no_eintr([&] { return ::statvfs(drive_entry(d).host->c_str(), &vfs); }) == 0) break;
        if (!host_failure(d, errno)) return last_error();
    }
    // statvfs counts blocks in units of f_frsize; the block size stands in when that field is 0.
    unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    unsigned long long total_bytes = static_cast<unsigned long long>(vfs.f_blocks) * unit;
    unsigned long long free_bytes = static_cast<unsigned long long>(vfs.f_bavail) * unit;
    if (fault_plan().free_bytes) {
        free_bytes = *fault_plan().free_bytes;
        total_bytes = std::max(total_bytes, free_bytes);
    }
    // 512-byte sectors; clusters grow up to 64 sectors while the count does not fit 16 bits.
    unsigned long long sectors = total_bytes / 512;
    // For 1 GiB, 2,097,152 sectors need 64 per cluster, giving 32,768 clusters; 32 would give
    // 65,536, one too many.
    unsigned long long per_cluster = 1;
    while (sectors / per_cluster > 0xFFFF && per_cluster < 64) per_cluster *= 2;
    out.bytes_per_sector = 512;
    out.sectors_per_cluster = static_cast<uint16_t>(per_cluster);
    out.total_clusters = static_cast<uint16_t>(std::min(sectors / per_cluster, 0xFFFFULL));
    out.free_clusters = static_cast<uint16_t>(std::min(free_bytes / 512 / per_cluster, 0xFFFFULL));
    set_last_error(0);
    return 0;
}

long long disk_free_bytes(char drive) {
    DiskFree f;
    if (disk_free(drive, f) != 0) return -1;
    return static_cast<long long>(f.sectors_per_cluster) * f.bytes_per_sector * f.free_clusters;
}

}  // namespace platform
