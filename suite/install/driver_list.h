// The list of driver files the installation screen offers: drivers\*.drv by printer name.
#pragma once

#include <string>
#include <vector>

namespace install {

// Room for this many drivers; further files are not listed.
constexpr int driver_list_max = 399;
// At most this many drivers can be tagged at a time.
constexpr int tagged_max = 99;
// Characters of a display name.
constexpr int display_name_length = 29;

struct DriverEntry {
    std::string display_name;  // the first 29 characters of the file, blank-padded
    std::string path;          // "drivers\" and the file name
    bool tagged = false;
};

// The first 29 characters of a driver file in text mode; a line end ends them early and blanks fill
// the rest. Blanks when the file cannot be read.
std::string driver_display_name(const std::string& path);

// The normal files matching drivers\*.drv, at most 399 in directory order, sorted by the bytes of
// their display names.
std::vector<DriverEntry> driver_list_scan();

}  // namespace install
