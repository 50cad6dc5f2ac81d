// Host-side helpers for fixtures in the test drive C:.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing.h"

namespace setup_test {

inline void write_host(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool host_exists(const std::string& path) { return std::ifstream(path).good(); }

inline std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace setup_test
