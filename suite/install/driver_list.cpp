/*
 * Builds the driver list in one walk of the directory, opening each match just long enough to read
 * its name, then sorts the result. The name comes from the file's contents, so an unreadable file
 * still gets an entry, with a blank name.
 */
#include "suite/install/driver_list.h"

#include <algorithm>

#include "platform/dos_find.h"
#include "platform/dos_stream.h"

namespace install {

namespace {

constexpr const char* driver_directory = "drivers\\";

}  // namespace

std::string driver_display_name(const std::string& path) {
    std::string name(display_name_length, ' ');
    platform::Stream* s = platform::stream_open(path, "rt");
    if (s == nullptr) return name;
    char buffer[display_name_length];
    std::size_t got = platform::stream_read(buffer, 1, sizeof buffer, s);
    static_cast<void>(platform::stream_close(s));  // only read
    // Written over the blanks in place, so the length stays 29: "AB" and a line end give AB and 27
    // blanks.
    for (std::size_t i = 0; i < got && buffer[i] != '\n' && buffer[i] != '\r'; ++i) name[i] = buffer[i];
    return name;
}

std::vector<DriverEntry> driver_list_scan() {
    std::vector<DriverEntry> entries;
    platform::FindData found;
    for (int rc = platform::find_first(std::string(driver_directory) + "*.drv", 0, found);
         rc == 0 && static_cast<int>(entries.size()) < driver_list_max; rc = platform::find_next(found)) {
        DriverEntry e;
        e.path = driver_directory + found.name;
        e.display_name = driver_display_name(e.path);
        entries.push_back(std::move(e));
    }
    // Stable, so drivers with equal names stay in directory order.
    std::stable_sort(entries.begin(), entries.end(), [](const DriverEntry& a, const DriverEntry& b) {
        return std::lexicographical_compare(a.display_name.begin(), a.display_name.end(), b.display_name.begin(),
                                            b.display_name.end(), [](char x, char y) {
                                                // Where char is signed, bytes from 0x80 up would
                                                // otherwise sort before the letters.
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    });
    return entries;
}

}  // namespace install
