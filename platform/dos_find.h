// Directory search: find first and find next with DOS wildcards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One entry found, as DOS reports it: an 8.3 name in upper case, size, attributes, packed date and
// time. The search state is a snapshot held here, so any number of searches can run at once.
struct FindData {
    std::string name;
    uint32_t size = 0;
    uint8_t attributes = 0;
    uint16_t date = 0;
    uint16_t time = 0;

    struct Snapshot;
    std::shared_ptr<Snapshot> snapshot;  // internal
};

// Starts a search for a pattern such as "C:\FORMS\*.FRM" or "A*.?", with the attribute bits of the
// extra entry kinds to report (attr_directory, attr_hidden, attr_system; attr_volume for the label).
// Only names a DOS program could see are reported. 0 and the first entry, or an error code
// (err_no_more_files when nothing matches, err_path_not_found for a missing directory).
int find_first(const std::string& pattern, uint8_t attributes, FindData& out);
// The next entry of the snapshot: 0, or err_no_more_files.
int find_next(FindData& data);

// True when an 8.3 name (upper-cased) matches a DOS pattern with "*" and "?".
bool dos_name_matches(const std::string& name, const std::string& pattern);
// True when a host name is a valid 8.3 DOS name.
bool is_valid_83_name(const std::string& host_name);

// Packed DOS date and time of a host time (seconds since the epoch), in local time, years clamped to
// 1980..2107.
uint16_t pack_dos_date(long long epoch_seconds);
uint16_t pack_dos_time(long long epoch_seconds);
// The host time of a packed date and time (local time).
long long unpack_dos_time(uint16_t date, uint16_t time);

}  // namespace platform
