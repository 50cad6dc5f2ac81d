// The settings files of the demo suite directory and the tool that builds them from their sources.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "suite/setup/settings_file.h"
#include "tests/harness/scratch_dir.h"

namespace {

// Compares the shipped settings files byte for byte with their expected contents, then runs the
// building tool as a separate process on small source texts and checks its exit status, output and
// messages. File contents are held in std::string, zero bytes included, so expected values append
// their zeros or give an explicit length, since a plain literal would end at the first one.
std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(SuiteSysFiles, ShippedSettingsAreTheDefaultsAndTheUtilityFileIsForColour) {
    EXPECT_EQ(harness::read_file(std::string(QP_SUITE_DIR) + "/QP3.SYS"),
              bytes_of(setup::settings_bytes(setup::settings_defaults())));
    // Pins the actual bytes as well, so a change made to the defaults and the file together still
    // fails.
    EXPECT_EQ(harness::read_file(std::string(QP_SUITE_DIR) + "/QP3.SYS"),
              std::string("1011P 11 12.0 LPT1 66 0.0 0.0 0.0") + '\0');
    // Video mode 3 (80x25 colour), printer 0, kept value 0, unused bytes zero.
    EXPECT_EQ(harness::read_file(std::string(QP_SUITE_DIR) + "/quillpad.sys"), std::string("\x03") + std::string(12, '\0'));
}

class Mksysfile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each gets its own directory.
    harness::ScratchDir scratch{"mksysfile"};
    // Runs the tool on the source text; its exit status, the output's bytes and its messages.
    int run(const std::string& kind, const std::string& source, std::string& output, std::string& messages) {
        const std::string dir = scratch.path().string();
        harness::write_file(dir + "/source.txt", source);
        // Without this, a refused source would seem to have produced the output of the run before
        // it.
        std::remove((dir + "/OUT.SYS").c_str());
        const std::string command = std::string(MKSYSFILE_PATH) + " " + kind + " " + dir + "/source.txt " + dir +
                                    "/OUT.SYS 2>" + dir + "/messages";
        const int status = std::system(command.c_str());
        output = harness::read_file(dir + "/OUT.SYS");
        messages = harness::read_file(dir + "/messages");
        // std::system returns a wait status, not the exit code. A tool ended by a signal gives -1,
        // which matches no expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Mksysfile, BuildsBothKindsAndRefusesWhatTheSuiteWouldNotWrite) {
    const std::string good_settings =
        "# comment\nmonitor: 0\nport initialisation: 1\n\nsounds: 0\npreview: 1\npostscript: off\n";
    std::string out, messages;
    ASSERT_EQ(run("settings", good_settings, out, messages), 0) << messages;
    // The four settings become one digit each, in source order. With PostScript off, two zero
    // bytes follow; a PostScript text is instead followed by one.
    EXPECT_EQ(out, std::string("0101") + '\0' + '\0');
    ASSERT_EQ(run("settings", "monitor: 1\nport initialisation: 0\nsounds: 1\npreview: 0\n"
                              "postscript: L 14 10.5 COM2 19200 E 7 B 51 0.5 0.5 0.5\n", out, messages), 0)
        << messages;
    EXPECT_EQ(out, std::string("1010L 14 10.5 COM2 19200 E 7 B 51 0.5 0.5 0.5") + '\0');
    ASSERT_EQ(run("utility", "video mode: 7\ncurrent printer: 258\nkept value: 65535\n", out, messages), 0) << messages;
    // Words are stored low byte first: 258 is 0102h and gives 02 01 at offsets 5 and 6. The length
    // 13 is needed because of the zeros inside.
    EXPECT_EQ(out, std::string("\x07\0\0\0\0\x02\x01\xff\xff\0\0\0\0", 13));

    struct Bad {
        const char* source;
        const char* message;
    };
    // Valid remaining settings, so that each case fails only for the fault in its own lines.
    const std::string rest = "sounds: 1\npreview: 1\npostscript: off\n";
    const Bad bad[] = {
        {"monitor: 3\nport initialisation: 0\n", "\"monitor\" must be a number from 0 to 2"},
        {"monitor: 1x\nport initialisation: 0\n", "\"monitor\" must be a number from 0 to 2"},
        {"monitor: 1\nport initialisation: 0\ncolour: 1\n", "unknown setting \"colour\""},
        {"monitor: 1\nmonitor: 1\nport initialisation: 0\n", "\"monitor\" given twice"},
        {"monitor: 1\n", "\"port initialisation\" missing"},
        {"monitor 1\nport initialisation: 0\n", "\"name: value\" expected"},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(run("settings", b.source + rest, out, messages), 1) << b.source;
        EXPECT_NE(messages.find(b.message), std::string::npos) << b.source << messages;
        EXPECT_EQ(out, "") << "nothing written for " << b.source;
    }
    // PostScript texts the setup screens would never write: a port outside the list, two blanks.
    for (const char* text : {"P 11 12.0 LPT9 66 0.0 0.0 0.0", "P 11  12.0 LPT1 66 0.0 0.0 0.0"}) {
        // Everything else here is valid, so the refusal can only come from the PostScript text.
        EXPECT_EQ(run("settings", "monitor: 1\nport initialisation: 0\nsounds: 1\npreview: 1\npostscript: " +
                                      std::string(text) + "\n", out, messages), 1) << text;
        EXPECT_NE(messages.find("not a PostScript argument text"), std::string::npos) << messages;
    }
}

}  // namespace
