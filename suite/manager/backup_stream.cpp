#include "suite/manager/backup_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos_case.h"

namespace manager {

bool cut_on_restore(const uint8_t* data, std::size_t size) {
    // The marker's only border is its 0 at both ends, so these are the only ways.
    const std::size_t head = sizeof backup_file_end - 1;
    if (size >= head && std::equal(backup_file_end, backup_file_end + head, data + size - head)) return true;
    // Every marker starts with a 0: only the 0 bytes need a closer look.
    for (const uint8_t* at = data; size - static_cast<std::size_t>(at - data) >= sizeof backup_file_end;) {
        const std::size_t left = size - static_cast<std::size_t>(at - data) - (sizeof backup_file_end - 1);
        const auto* zero = static_cast<const uint8_t*>(std::memchr(at, 0, left));
        if (zero == nullptr) return false;
        if (std::memcmp(zero, backup_file_end, sizeof backup_file_end) == 0) return true;
        at = zero + 1;
    }
    return false;
}

DiskCounts disk_counts(unsigned long bytes) {
    auto up = [](unsigned long s, unsigned long unit) { return static_cast<long>((s + unit - 1) / unit); };
    DiskCounts c;
    c.k360 = up(bytes, 368640);
    c.k720 = (c.k360 + 1) / 2;
    c.m12 = up(bytes, 1228800);
    c.m14 = up(bytes, 1474560);
    return c;
}

std::string disks_needed_text(const DiskCounts& counts) {
    std::string text = "Disks needed : 360K=[]  720K=[]  1.2M=[]  1.4M=[] ('C'=Continue ESC=Exit)";
    for (long n : {counts.k360, counts.k720, counts.m12, counts.m14}) {
        char two[24];
        std::snprintf(two, sizeof two, "%2ld", n);
        text.replace(text.find("[]"), 2, std::string(two).substr(0, 2));
    }
    return text;
}

std::string control_file_name(char drive, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%c:qpcntrl%-2d", platform::dos_upper(drive), n);
    std::string name;
    for (char c : std::string(text))
        if (c != ' ') name.push_back(c);
    return name + ".qpb";
}

namespace {

StreamEvent take_byte(RestoreParser& p, uint8_t byte, std::vector<uint8_t>& out) {
    if (!p.in_file) {
        if (byte == 0) {
            p.in_file = true;
            p.held = 0;
            return StreamEvent::name_read;
        }
        if (p.name.size() >= backup_name_max) return StreamEvent::damaged;
        p.name.push_back(static_cast<char>(byte));
        return StreamEvent::none;
    }
    if (byte == backup_file_end[p.held]) {
        if (++p.held < sizeof backup_file_end) return StreamEvent::none;
        p.in_file = false;
        p.held = 0;
        p.name.clear();
        return StreamEvent::file_ended;
    }
    if (p.held > 0) {
        // The bytes matched after the 0 are not 0 themselves, so none of them starts a marker:
        // they are data as they stand; the byte that broke the match is looked at afresh.
        out.insert(out.end(), backup_file_end, backup_file_end + p.held);
        p.held = 0;
        if (byte == backup_file_end[0]) {
            p.held = 1;
            return StreamEvent::none;
        }
    }
    out.push_back(byte);
    return StreamEvent::none;
}

}  // namespace

StreamEvent restore_take(RestoreParser& p, const uint8_t* data, std::size_t size, std::size_t& used,
                         std::vector<uint8_t>& out) {
    used = 0;
    while (used < size) {
        if (p.in_file && p.held == 0) {
            // File data up to the next 0 goes over whole: only a 0 can start the marker.
            const void* zero = std::memchr(data + used, 0, size - used);
            const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - data) - used
                                       : size - used;
            out.insert(out.end(), data + used, data + used + n);
            used += n;
            if (used == size) break;
        }
        const StreamEvent e = take_byte(p, data[used++], out);
        if (e != StreamEvent::none) return e;
    }
    return StreamEvent::none;
}

}  // namespace manager
