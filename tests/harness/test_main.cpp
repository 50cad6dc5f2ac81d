// The main of every test program: HOME and the XDG directories point into a scratch directory of
// this process for the whole run (ctest starts each test as a process of its own), so no test and
// no program a test starts reads or writes the user's own files. QUILLPAD_CONFIG is cleared for the
// same reason; tests that want a configuration file name one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/qp-test-home-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) {
        std::perror("qp test: scratch home");
        return 1;
    }
    const std::string home = made;
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& [name, dir] : {std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CONFIG_HOME", "/.config"},
                                    std::pair{"XDG_CACHE_HOME", "/.cache"}, std::pair{"XDG_STATE_HOME", "/.local/state"}})
        ::setenv(name, (home + dir).c_str(), 1);
    ::unsetenv("QUILLPAD_CONFIG");

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return result;
}
