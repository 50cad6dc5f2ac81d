// The fixture of the file service tests (host files through tests/harness/host_files.h).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tests/harness/host_files.h"

namespace files_test {

// A test with fresh drives A:, B: and C: (C: current, at its root).
class FilesTest : public ::testing::Test {
protected:
    platform::testing::Environment env;
    std::string c(const std::string& rel = "") const { return env.host_dir('C') + (rel.empty() ? "" : "/" + rel); }
};

}  // namespace files_test
