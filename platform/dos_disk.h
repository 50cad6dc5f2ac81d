// Disk figures as DOS function 36h gives them.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct DiskFree {
    uint16_t sectors_per_cluster = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t free_clusters = 0;
    uint16_t total_clusters = 0;
};

// Figures of a drive (a letter in either case, or 0 for the current drive): those of the host file
// system that holds the drive's current directory (or, when that directory is gone, the nearest
// one above it), since a drive's directories may lie on several. 0, or an error code
// (err_invalid_drive, or err_not_ready after the critical-error hook answered fail). The 16-bit
// fields cap what a big host disk reports at 2,147,450,880 bytes.
int disk_free(char drive, DiskFree& out);
// The same for the file system that holds a directory (a DOS path, relative ones below the
// drive's current directory; a missing directory is measured at the nearest one above it that
// exists). Also err_path_not_found for a malformed path.
int disk_free_at(const std::string& dos_directory, DiskFree& out);

// The free bytes of those figures (free clusters x sectors per cluster x bytes per sector), or -1
// when the drive cannot tell.
long long disk_free_bytes(char drive);

}  // namespace platform
