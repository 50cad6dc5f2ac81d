// The byte stream of a forms backup, apart from any file call: for each file its name and a NUL,
// its bytes, and the 8-byte file-end marker; "@END@" and a NUL end the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace manager {

constexpr uint8_t backup_file_end[8] = {0, 0xFA, 'X', 'a', 'N', '_', 0xFA, 0};
constexpr const char* backup_end_name = "@END@";
constexpr std::size_t backup_name_max = 64;  // a longer name is a damaged stream

// True when a restore would end the file early: it holds the file-end marker, or ends in the
// marker's first seven bytes (which make a marker with the 0 that starts the real one).
bool cut_on_restore(const uint8_t* data, std::size_t size);

// Diskettes of each size for S bytes.
struct DiskCounts {
    long k360 = 0, k720 = 0, m12 = 0, m14 = 0;
};
DiskCounts disk_counts(unsigned long bytes);
// "Disks needed : 360K= 1  720K= 1  1.2M= 1  1.4M= 1 ('C'=Continue ESC=Exit)".
std::string disks_needed_text(const DiskCounts& counts);

// The control file of diskette n on a drive: "A:qpcntrl1.qpb", "A:qpcntrl12.qpb".
std::string control_file_name(char drive, int n);

// The restore's reader, fed one byte at a time.
struct RestoreParser {
    bool in_file = false;
    std::string name;    // between files: the name read so far; in a file: its name
    std::size_t held = 0;  // bytes of the file-end marker matched so far
};

enum class StreamEvent { none, name_read, file_ended, damaged };

// Takes the next bytes of the stream, up to the first event; used is how many were taken. Inside a
// file, its data bytes are appended to out; a 0 that is not followed by the rest of the marker is
// data by itself and the scan goes on with the byte after it. name_read when a name's NUL arrived
// (parser.name holds it; the caller decides whether it is "@END@"), file_ended after a whole
// marker, damaged for a name longer than backup_name_max, none when all size bytes were taken.
// Where the stream is cut into pieces makes no difference.
StreamEvent restore_take(RestoreParser& parser, const uint8_t* data, std::size_t size, std::size_t& used,
                         std::vector<uint8_t>& out);

}  // namespace manager
