// Driver files for the installer's tests: 260 lines, the name line padded to 29 characters, any
// line replaced by the test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace install_test {

// The driver text: line 0 is the name padded to 29, every other line empty unless given. Lines
// end with CR LF.
inline std::string driver_text(const std::string& name, const std::map<int, std::string>& lines = {},
                               int line_count = 260, const char* line_end = "\r\n") {
    std::string text;
    for (int i = 0; i < line_count; ++i) {
        std::string line = i == 0 ? name + std::string(name.size() < 29 ? 29 - name.size() : 0, ' ') : "";
        if (auto it = lines.find(i); it != lines.end()) line = it->second;
        text += line + line_end;
    }
    return text;
}

// A driver with a code of its own on the first escape line, so that its section is recognisable.
inline std::string sample_driver(const std::string& name, int id) {
    return driver_text(name, {{5, std::to_string(0x100 + id)},
                              {6, std::to_string(id)},
                              {64, "27 64 " + std::to_string(id) + " ~ 0"},
                              {67, "Bold"},
                              {256, "130 101"}});
}

inline std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace install_test
