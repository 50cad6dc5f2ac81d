// Host-side helpers for the file service tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing.h"

namespace files_test {

inline void host_write(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string host_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A test with fresh drives A:, B: and C: (C: current, at its root).
class FilesTest : public ::testing::Test {
protected:
    platform::testing::Environment env;
    std::string c(const std::string& rel = "") const { return env.host_dir('C') + (rel.empty() ? "" : "/" + rel); }
};

}  // namespace files_test
