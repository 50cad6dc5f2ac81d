// The tmux harness itself: what a session leaves behind on the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/harness/tmux_harness.h"

namespace {

namespace fs = std::filesystem;

// Every terminal a test opens is a tmux server with a socket file; tests open hundreds of them.
TEST(TmuxSession, LeavesNoSocketFileBehind) {
    if (!harness::tmux_available()) GTEST_SKIP() << "no tmux";
    std::string socket;
    {
        harness::TmuxSession s("true");
        ASSERT_TRUE(s.started());
        EXPECT_EQ(s.wait_for_exit(), 0);
        socket = s.tmux({"display-message", "-p", "#{socket_path}"});
        while (!socket.empty() && socket.back() == '\n') socket.pop_back();
        ASSERT_TRUE(fs::exists(socket)) << socket;
    }
    EXPECT_FALSE(fs::exists(socket)) << socket;
}

}  // namespace
