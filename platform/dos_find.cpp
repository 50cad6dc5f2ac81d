// Directory search with DOS wildcards, 8.3 name rules and packed DOS dates.
#include "platform/dos_find.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "platform/dos_case.h"
#include "platform/dos_file.h"
#include "platform/detail/files.h"

namespace platform {

using namespace detail;

// Runs each search as a snapshot taken up front. find_first splits the pattern into directory and
// name, resolves the directory, filters its names by pattern, attributes and host file type, and
// stores every match in a Snapshot. find_next then only hands out the stored entries in turn,
// without reading the disk again. next is the index of the entry to give out next, and copies of
// one FindData share it through the shared pointer. Names and patterns are compared in a common
// 11-character form, and the last functions convert host times to and from packed DOS dates.
struct FindData::Snapshot {
    std::vector<FindData> entries;
    std::size_t next = 0;
};

namespace {

using Fcb = std::array<char, 11>;

// The 11-character form of a name or pattern as DOS compares them: eight characters of name and
// three of extension, blank-padded, "*" expanded into "?" up to the end of its part.
Fcb fcb_form(const std::string& s) {
    Fcb out;
    out.fill(' ');
    // Split at the first dot like other names, "." would turn into eleven blanks; copied as they
    // are, both match themselves and "*.*".
    if (s == "." || s == "..") {
        std::memcpy(out.data(), s.data(), s.size());
        return out;
    }
    std::size_t dot = s.find('.');
    std::string base = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto fill = [&](const std::string& part, std::size_t at, std::size_t width) {
        // Characters beyond the width are dropped: "LONGFILENAME.TEXT" gives "LONGFILETEX".
        // Whatever follows a "*" within its part is ignored.
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (std::size_t k = i; k < width; ++k) out[at + k] = '?';
                return;
            }
            out[at + i] = dos_upper(part[i]);
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

bool valid_83_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating null of the list, so a zero byte has to be excluded
    // separately.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string volume_label(const std::string& host_root) {
    // The label is the last component of the host root, and "/" has none. A root of "/srv/my
    // disk.v2" gives "MYDISKV2": characters not valid in a DOS name are left out before the limit
    // of 11 counts.
    std::string base = host_root == "/" ? "HOST" : host_root.substr(host_root.rfind('/') + 1);
    std::string label;
    for (char c : base)
        if (valid_83_char(static_cast<unsigned char>(c)) && label.size() < 11) label += dos_upper(c);
    return label.empty() ? "NO NAME" : label;
}

FindData entry_from_stat(const std::string& name, const struct stat& st) {
    FindData e;
    e.name = name;
    // DOS sizes have 32 bits, so a file of 5 GiB is reported as 4294967295 instead of wrapping
    // round to 1 GiB.
    e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<long long>(st.st_size, 0xFFFFFFFFLL));
    e.attributes = S_ISDIR(st.st_mode) ? attr_directory : attr_archive;
    // Read-only means that nobody has write permission, whoever runs the program.
    if (!(st.st_mode & 0222)) e.attributes |= attr_read_only;
    e.date = pack_dos_date(st.st_mtim.tv_sec);
    e.time = pack_dos_time(st.st_mtim.tv_sec);
    return e;
}

// Copies all but the snapshot. Entries in a snapshot have none of their own, so assigning a whole
// entry would clear the caller's pointer and end the search after one name.
void copy_entry(const FindData& from, FindData& to) {
    to.name = from.name;
    to.size = from.size;
    to.attributes = from.attributes;
    to.date = from.date;
    to.time = from.time;
}

}  // namespace

bool dos_name_matches(const std::string& name, const std::string& pattern) {
    Fcb n = fcb_form(name), p = fcb_form(pattern);
    // A "?" also matches the blank padding, so "A?.TXT" finds "A.TXT". Both forms are already in
    // upper case.
    for (std::size_t i = 0; i < n.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

bool is_valid_83_name(const std::string& host_name) {
    std::size_t dot = host_name.find('.');
    std::string base = host_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : host_name.substr(dot + 1);
    // A second dot ends up in ext, where the character test refuses it. "*" and "?" fail that test
    // too, which lets find_first use this function to tell a plain name from a wildcard pattern.
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    for (unsigned char c : base + ext)
        if (!valid_83_char(c)) return false;
    return true;
}

int find_first(const std::string& pattern, uint8_t attributes, FindData& out) {
    // The old search is dropped first, so after a failure find_next reports no more files instead
    // of continuing it.
    out.snapshot.reset();
    if (fault_call()) return last_error();
    // The separator stays with the directory part: "C:\*.TXT" searches the root "C:\", while
    // "C:*.TXT" searches the current directory of C:.
    std::size_t cut = pattern.find_last_of("\\/:");
    std::string dir_part = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string name_pattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    DosPath p;
    if (!parse_path(dir_part, p)) return last_error();
    if (!drive_gate(p.drive, false)) return last_error();
    std::optional<std::string> dir;
    std::vector<std::pair<std::string, std::string>> names;
    // The volume bit alone asks for the label only; combined with other bits it adds the label to
    // the normal listing.
    bool listing = attributes != attr_volume && !name_pattern.empty();
    // A plain 8.3 name matches only itself: it is looked up like any name (the same twin rule)
    // instead of reading the whole directory.
    bool one_name = listing && is_valid_83_name(name_pattern);
    for (;;) {
        // A missing last directory is a missing path; a critical failure keeps its own code.
        dir = resolve_as_path(p, Resolve::existing);
        if (!dir) return last_error();
        if (!host_is_directory(*dir)) {
            set_last_error(err_path_not_found);
            return last_error();
        }
        if (!listing) break;
        if (one_name) {
            int err = 0;
            auto host = lookup_name(*dir, name_pattern, err);
            if (host) names.emplace_back(dos_upper(*host), *host);
            // No name with err at zero means the name is just absent: names stays empty and the
            // search ends with err_no_more_files. Other errors go to host_failure, and a retry
            // starts again from resolving the directory.
            if (host || err == 0) break;
            if (!host_failure(p.drive, err, err_path_not_found)) return last_error();
            continue;
        }
        bool ok = false;
        names = directory_names(*dir, ok);
        if (ok) break;
        if (!host_failure(p.drive, errno, err_path_not_found)) return last_error();
    }
    auto snap = std::make_shared<FindData::Snapshot>();
    bool at_root = p.parts.empty();
    struct stat dst {};
    ::stat(dir->c_str(), &dst);
    if ((attributes & attr_volume) && at_root) {
        FindData label = entry_from_stat(volume_label(*dir), dst);
        label.attributes = attr_volume;
        label.size = 0;
        snap->entries.push_back(label);
    }
    if (listing) {
        if ((attributes & attr_directory) && !at_root) {
            for (const char* dots : {".", ".."}) {
                if (!dos_name_matches(dots, name_pattern)) continue;
                FindData e = entry_from_stat(dots, dst);
                snap->entries.push_back(e);
            }
        }
        for (const auto& [upper, host] : names) {
            // The 8.3 test has to accompany the match: the comparison form cuts long names, so
            // "LONGFILENAME" would otherwise match "LONGFILE".
            if (!is_valid_83_name(host) || !dos_name_matches(upper, name_pattern)) continue;
            std::string path = host_join(*dir, host);
            struct stat st;
            // A file deleted since the names were read is skipped, not treated as an error.
            if (::lstat(path.c_str(), &st) != 0) continue;
            // A link is shown only when it leads to something inside the drive, as an open of it
            // would follow it.
            if (S_ISLNK(st.st_mode)) {
                auto inside = link_inside_drive(p.drive, path);
                // This stat overwrites the link's own data, so the type test below and the
                // reported size and date are those of the target, under the link's name.
                if (!inside || ::stat(inside->c_str(), &st) != 0) continue;
            }
            // Directories appear only on request. Plain files are reported whatever the attributes
            // say, and FIFOs, sockets and devices are left out.
            if (S_ISDIR(st.st_mode) ? !(attributes & attr_directory) : !S_ISREG(st.st_mode)) continue;
            snap->entries.push_back(entry_from_stat(upper, st));
        }
    }
    if (snap->entries.empty()) {
        set_last_error(err_no_more_files);
        return err_no_more_files;
    }
    out.snapshot = snap;
    copy_entry(snap->entries[0], out);
    snap->next = 1;
    set_last_error(0);
    return 0;
}

int find_next(FindData& data) {
    if (fault_call()) return last_error();
    // At the end the snapshot is released, so further calls give the same error; the fields of the
    // last entry found stay in data.
    if (!data.snapshot || data.snapshot->next >= data.snapshot->entries.size()) {
        data.snapshot.reset();
        set_last_error(err_no_more_files);
        return err_no_more_files;
    }
    copy_entry(data.snapshot->entries[data.snapshot->next++], data);
    set_last_error(0);
    return 0;
}

uint16_t pack_dos_date(long long epoch_seconds) {
    time_t t = static_cast<time_t>(epoch_seconds);
    struct tm tm {};
    // Month and day count from 1, so the lowest date is 1 January 1980, packed as 33, and not 0.
    if (!::localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) return (1 << 5) | 1;
    if (tm.tm_year + 1900 > 2107) return static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    // Seven bits of year since 1980, four of month, five of day: 14 July 1995 is 15, 7 and 14,
    // packed as 0x1EEE.
    return static_cast<uint16_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

uint16_t pack_dos_time(long long epoch_seconds) {
    time_t t = static_cast<time_t>(epoch_seconds);
    struct tm tm {};
    if (!::localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) return 0;
    if (tm.tm_year + 1900 > 2107) return static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    // Seconds are kept in steps of two to fit five bits: 13:45:31 packs as 0x6DAF and unpacks as
    // 13:45:30.
    return static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

long long unpack_dos_time(uint16_t date, uint16_t time) {
    struct tm tm {};
    tm.tm_year = (date >> 9) + 1980 - 1900;
    // A zero month or day is taken as 1, so a date of 0 reads as 1 January 1980. Values too large,
    // such as minute 63, are carried over by mktime.
    tm.tm_mon = std::max(1, (date >> 5) & 15) - 1;
    tm.tm_mday = std::max(1, date & 31);
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    // Lets mktime work out whether summer time applied on that date; a fixed 0 would shift summer
    // times by an hour.
    tm.tm_isdst = -1;
    return static_cast<long long>(::mktime(&tm));
}

}  // namespace platform
